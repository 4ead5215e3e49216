// The wider system's providers: table names, flags from the table classes,
// the key rules of new rows, and the three providers that do more: custom
// fields change the structure of their table, patients are numbered per
// registering unit with an address history and their household, and the
// details of a new patient or prescription template take its new key.

#include <spdlog/spdlog.h>

#include "core/classes_registro.h"
#include "core/valores_delta.h"
#include "framework/data/data_packet.h"
#include "framework/data/firebird/error_text.h"
#include "framework/util/text.h"
#include "healthtables/classes_cidadao.h"
#include "healthtables/classes_estoque.h"
#include "healthtables/classes_formularios.h"
#include "healthtables/classes_profissional.h"
#include "healthtables/dm_saude.h"

namespace tolv {

using fw::data::ClientDataSet;
using fw::data::DataSetProvider;
using fw::data::Field;
using fw::data::Params;
using fw::data::UpdateKind;
using fw::data::Value;

namespace {

// Cuts spaces and control characters such as tabs from both ends, so "\tCOR " gives "COR". The
// cast to unsigned matters: with a signed char, accented bytes would be negative, count as below a
// space and be cut too.
std::string Apara(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ') --e;
    return std::string(text.substr(b, e - b));
}

// Null and unreadable values give 0, which the key rules below take to mean that no number has
// been given yet.
int64_t Inteiro(const Value& v) {
    if (v.IsNull()) return 0;
    try {
        return v.AsInteger();
    } catch (const std::exception&) {
        return 0;
    }
}

//! A table class that leaves the provider's default flags alone.
class TFlagsPadrao final : public TClasse_Base {
public:
    // Deliberately empty: the call is accepted and no flag is changed. The CHAMADAS provider uses
    // it.
    void SetProviderFlags(ClientDataSet&) const override {}
};

//! A plain name of a table or column: a letter, then letters, digits and "_".
bool NomeSimples(std::string_view nome) {
    // Names are pasted into ALTER TABLE, where a parameter cannot stand for an identifier, so this
    // test decides what may enter the statement. Input must already be in capitals: "COR_2"
    // passes, while "cor", "2COR" and "COR-2" do not.
    if (nome.empty() || nome.size() > 31) return false;
    if (nome[0] < 'A' || nome[0] > 'Z') return false;
    for (char c : nome)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

//! Insert whose key field still holds 0 (or nothing) gets `chave`.
void ChaveNova(ClientDataSet& delta, UpdateKind kind, std::string_view campo, const std::function<int()>& chave,
               bool ate_zero = false) {
    // Changes and deletions keep the key they have.
    if (kind != UpdateKind::Insert) return;
    Field& f = delta.FieldByName(campo);
    const int64_t atual = Inteiro(f.Value());
    // `chave` is called only when a key is missing, so a row that brings its own uses up no
    // counter number. With `ate_zero` a provisional key of -1 is replaced as well; without it, -1
    // is kept.
    if (ate_zero ? atual <= 0 : atual == 0) f.SetNewValue(Value(int64_t{chave()}));
}

}  // namespace

std::string TdmSaude::TipoColuna(std::string_view FlagTipo, int64_t Tamanho) {
    // The length counts for this type alone: "S" with 40 gives VARCHAR(40), while "I" with 40 is
    // still INTEGER.
    if (FlagTipo == "S") return "VARCHAR(" + std::to_string(Tamanho) + ")";
    if (FlagTipo == "I") return "INTEGER";
    if (FlagTipo == "D") return "DATE";
    if (FlagTipo == "T") return "TIME";
    return "VARCHAR(20)";
}

// A failure goes to the log with the statement's text but without its parameter values, and the
// result tells the caller whether it ran. Use it only for side effects that the saved record can
// do without.
bool TdmSaude::ExecutaIgnorandoErro(const std::string& sql, const Params& params) {
    try {
        dm.ExecutarComando(sql, params);
        return true;
    } catch (const std::exception& e) {
        spdlog::warn("Comando ignorado ({}): {}", fw::data::fb::ErrorText(e), sql);
        return false;
    }
}

// Registers each table and stores its pointers. The rules given here run later, when rows are
// saved, and reach the providers through `this`; that is why a rule may use a pointer assigned by
// the very statement that registers it.
void TdmSaude::AdicionaTabelas() {
    // Makes a dataset together with its provider. A null `cnx` stands for the main connection; the
    // photo table is the one that passes another.
    auto par = [this](const std::string& nome, const std::string& tabela, const TClasse_Base& classe,
                      RegraRegistro antes = {}, ConexaoBanco* cnx = nullptr) {
        const ParTabela p = tolv::AdicionaTabela(dm, dm, cnx ? *cnx : dm.Conexao,
                                                 {.nome = nome, .tabela = tabela, .classe = classe, .antes = antes});
        return std::pair{p.cds, p.dsp};
    };
    // Makes a provider alone, for tables whose rows come from a dataset chosen elsewhere.
    auto so = [this](const std::string& nome, const std::string& tabela, const TClasse_Base& classe,
                     RegraRegistro antes = {}) {
        return AdicionaProvedorTabela(dm, dm, dm.Conexao,
                                      {.nome = nome, .tabela = tabela, .classe = classe, .antes = antes});
    };
    // Returns a function and draws nothing yet. `gera("X")()` takes a number at once, whereas
    // `gera("X")` handed to ChaveNova takes one only if the row needs it.
    auto gera = [this](const char* contador) { return [this, contador] { return GeraIdentificador(dm, contador); }; };
    // Details of a new patient take the number its save drew.
    auto doPaciente = [this](const char* campo) {
        // The tag is read when the detail row is written, not here. NumeraPaciente must therefore
        // have run for the new patient before the details are applied, and a detail that already
        // holds a number keeps it.
        return [this, campo](ClientDataSet& delta, UpdateKind kind) {
            ChaveNova(delta, kind, campo, [this] { return dspPaciente->Tag(); });
        };
    };

    std::tie(cdsPaciente, dspPaciente) = par("Paciente", "CADSOCIAL", Classe<TCadsocial>(),
                                             [this](ClientDataSet& d, UpdateKind k) { NumeraPaciente(d, k); });
    // Inserts and deletions of patients write no audit row; changes do.
    dspPaciente->AfterUpdateRecord = [this](DataSetProvider&, ClientDataSet& delta, UpdateKind kind) {
        DepoisPaciente(delta, kind);
    };
    std::tie(cdsFlutuante, dspFlutuante) =
        par("Flutuante", "CADSOCIAL", Classe<TCadsocial>(), [this](ClientDataSet& delta, UpdateKind kind) {
            if (kind == UpdateKind::Delete) return;
            Field& mat = delta.FieldByName("NMATRICULA");
            // A citizen who already has a number keeps it. A change gets past this point only when
            // the number reads as 0, and then the former value is kept in NMATRICULA_ANT. With the
            // counter at 57 the new number is 1000057.
            if (Inteiro(_NewOrOldValue(mat)) != 0) return;
            if (kind == UpdateKind::Modify) delta.FieldByName("NMATRICULA_ANT").SetNewValue(mat.OldValue());
            // Floating citizens are numbered apart, above a million.
            mat.SetNewValue(Value(int64_t{GeraIdentificador(dm, "CADSOCIAL2")} + 1000000));
        });
    std::tie(cdsPacUni, dspPacUni) = par("PacUni", "CADSOCIAL_CADUNI", Classe<TCadsocial_caduni>(), doPaciente("NMATRICULA"));
    std::tie(cdsPacUso, dspPacUso) = par("PacUso", "CADSOCIAL_CONTINUO", Classe<TCadsocial_continuo>(), doPaciente("NMATRICULA"));
    std::tie(cdsPacFields, dspPacFields) = par("PacFields", "CADSOCIAL_OBRIGATORIOS", Classe<TCadsocial_obrigatorios>());
    // Photo rows are written through the photo database's connection but still take the number
    // drawn for the patient on the main one.
    std::tie(cdsPacFot, dspPacFot) = par("PacFot", "FOTOS", Classe<TFotos>(), doPaciente("NMATRICULA"), &dm.CnxFoto);
    std::tie(cdsPais, dspPais) = par("Pais", "NACIONALIDADE", Classe<TNacionalidade>());
    std::tie(cdsFamilia, dspFamilia) = par("Familia", "DOMICILIO", Classe<TDomicilio>());
    std::tie(cdsProfissional, dspProfissional) = par("Profissional", "CADMEDICO", Classe<TCadmedico>());
    std::tie(cdsProfUni, dspProfUni) =
        par("ProfUni", "UNIDADE_PROF", Classe<TUnidade_prof>(), [this](ClientDataSet& delta, UpdateKind kind) {
            // The open professional's code overrides whatever the new row holds. With that dataset
            // closed, the row keeps its own code, so the caller must have filled it.
            if (kind == UpdateKind::Insert && cdsProfissional->Active())
                delta.FieldByName("CD_MEDICO").SetNewValue(Value(cdsProfissional->FieldByName("CD_MEDICO").AsString()));
        });
    std::tie(cdsUniPsf, dspUniPSF) = par("UniPsf", "CADUNI_PSF", Classe<TCaduni_psf>());
    std::tie(cdsEntidade, dspEntidade) =
        par("Entidade", "TELEFONES_UTEIS", Classe<TTelefones_uteis>(), [gera](ClientDataSet& d, UpdateKind k) {
            // Each insert draws a number and replaces any CONT already in the row, unlike the
            // tables that go through ChaveNova.
            if (k == UpdateKind::Insert) d.FieldByName("CONT").SetNewValue(Value(int64_t{gera("TELEFONES_UTEIS")()}));
        });
    std::tie(cdsOutMed, dspOutMed) =
        par("OutMed", "CADEST_OUTROS", Classe<TCadest_outros>(), [gera](ClientDataSet& d, UpdateKind k) {
            if (k == UpdateKind::Insert)
                d.FieldByName("CD_MEDICAMENTO").SetNewValue(Value(int64_t{gera("CADEST_OUTROS")()}));
        });
    std::tie(cdsFornecedor, dspFornecedor) =
        par("Fornecedor", "DESFOR", Classe<TDesfor>(),
            [gera](ClientDataSet& d, UpdateKind k) { ChaveNova(d, k, "CODIF", gera("DESFOR"), true); });
    std::tie(cdsMPre, dspMPre) = par("MPre", "PRESCRICAO_MODELO", Classe<TPrescricao_modelo>(),
                                     [this](ClientDataSet& delta, UpdateKind kind) {
                                         Field& f = delta.FieldByName("CD_PRESCRICAO_MODELO");
                                         // A template that arrives with its own key is left alone,
                                         // and the provider's tag then stays as it was.
                                         if (kind != UpdateKind::Insert || Inteiro(f.Value()) != 0) return;
                                         // The tag carries the new key to the item rows of the
                                         // same save, so the template has to be applied before its
                                         // items.
                                         dspMPre->SetTag(GeraIdentificador(dm, "PRESCRICAO_MODELO"));
                                         f.SetNewValue(Value(int64_t{dspMPre->Tag()}));
                                     });
    std::tie(cdsItMPre, dspItMPre) =
        par("ItMPre", "PRESCRICAO_MODELO_ITEM", Classe<TPrescricao_modelo_item>(),
            [this](ClientDataSet& d, UpdateKind k) {
                // Reads the tag that the template's rule has just set; an item already tied to a
                // template keeps that key.
                ChaveNova(d, k, "CD_PRESCRICAO_MODELO", [this] { return dspMPre->Tag(); });
            });
    std::tie(cdsCampo, dspCampo) =
        par("Campo", "CAMPO_CUSTOMIZADO", Classe<TCampo_customizado>(), [gera](ClientDataSet& d, UpdateKind k) {
            if (k == UpdateKind::Insert)
                d.FieldByName("ID_CAMPO").SetNewValue(Value(int64_t{gera("CAMPO_CUSTOMIZADO")()}));
        });
    // The column change comes before the audit row.
    dspCampo->AfterUpdateRecord = [this](DataSetProvider&, ClientDataSet& delta, UpdateKind kind) {
        AlteraColunaCampo(delta, kind);
        dm.Log(dm.uMM.US_LOGIN, "CAMPO_CUSTOMIZADO", delta, kind);
    };
    std::tie(cdsDesenho, dspDesenho) = par("Desenho", "DESENHO_CAMPO_CUSTOMIZADO", Classe<TDesenho_campo_customizado>());
    std::tie(cdsQuest, dspQuest) =
        par("Quest", "QUESTIONARIO", Classe<TQuestionario>(), [this](ClientDataSet& d, UpdateKind k) {
            // Tag 99: the rows carry keys of their own (a copy from elsewhere).
            if (k == UpdateKind::Insert && cdsQuest->Tag() != 99)
                d.FieldByName("CD_QUESTIONARIO").SetNewValue(Value(int64_t{GeraIdentificador(dm, "QUESTIONARIO")}));
        });
    // Static, so the reference handed to the registration stays valid after this function returns.
    static const TFlagsPadrao kFlagsPadrao;
    std::tie(cdsChamadas, dspChamadas) =
        par("Chamadas", "CHAMADAS", kFlagsPadrao, [gera](ClientDataSet& d, UpdateKind k) {
            // Always draws, which replaces the 0 that GravaChamada leaves in a new call.
            if (k == UpdateKind::Insert) d.FieldByName("CD_CHAMADA").SetNewValue(Value(int64_t{gera("CHAMADAS")()}));
        });
    std::tie(cdsTiposSenhas, dspTiposSenhas) = par("TiposSenhas", "SENHAS_TOTEM", Classe<TSenhas_totem>());
    std::tie(cdsRecEnv, dspRecEnv) =
        par("RecEnv", "RECADO", Classe<TRecado>(), [gera](ClientDataSet& d, UpdateKind k) {
            // Only the sent side numbers messages; the received dataset below is registered
            // without a key rule.
            if (k == UpdateKind::Insert) d.FieldByName("ID_RECADO").SetNewValue(Value(int64_t{gera("RECADO")()}));
        });
    std::tie(cdsRecRec, dspRecRec) = par("RecRec", "RECADO", Classe<TRecado>());
    std::tie(cdsNotifica, dspNotifica) =
        par("Notifica", "NOTIFICACAO", Classe<TNotificacao>(),
            [gera](ClientDataSet& d, UpdateKind k) { ChaveNova(d, k, "CD_NOTIFICACAO", gera("NOTIFICACAO")); });
    std::tie(cdsAndroid, dspAndroid) = par("Android", "ARQUIVOS_ANDROID", Classe<TArquivos_android>());
    std::tie(cdsEncPDF, dspEncPDF) = par("EncPDF", "ENCAMINHAMENTO_PDF", Classe<TEncaminhamento_pdf>());

    std::tie(cdsUnidade, dspUnidade) = par("Unidade", "CADUNI", Classe<TCaduni>());
    std::tie(cdsInstituicao, dspInstituicao) = par("Instituicao", "DADOSMUNICIPIOS", Classe<TDadosMunicipios>());
    // Plain datasets with no provider attached here: whoever fills one must name the provider
    // before applying its changes.
    cdsProfEspec = dm.AddDataSet("cdsProfEspec");
    cdsValidaPSF = dm.AddDataSet("cdsValidaPSF");

    // These providers have no dataset pointer beside them and, except for the last, no rule for
    // new rows, so their keys must be complete when the rows arrive.
    dspUniServ = so("UniServ", "CADUNI_SERV_CLASS", Classe<TCaduni_serv_class>());
    dspUniHab = so("UniHab", "CADUNI_HABILITACAO", Classe<TCaduni_habilitacao>());
    dspUniINE = so("UniINE", "CADUNI_INE", Classe<TCaduni_ine>());
    dspProfConv = so("ProfConv", "MEDICO_CONVENIO", Classe<TMedico_convenio>());
    dspProfEspec = so("ProfEspec", "UNIDADE_PROF_ESPEC", Classe<TUnidade_prof_espec>());
    // A second provider over the lotation table, with the same class and no rule, like the one
    // above.
    dspProfLota = so("ProfLota", "UNIDADE_PROF_ESPEC", Classe<TUnidade_prof_espec>());
    dspProfProc = so("ProfProc", "MEDICO_PROCED", Classe<TMedico_proced>());
    dspProfProConv = so("ProfProConv", "MEDICO_PROCED_CONVENIO", Classe<TMedico_proced_convenio>(),
                        [this](ClientDataSet& delta, UpdateKind kind) {
                            // Follows the rule of the professional's units: an open professional
                            // supplies the code, otherwise the row's own stands.
                            if (kind == UpdateKind::Insert && cdsProfissional->Active())
                                delta.FieldByName("CD_MEDICO").SetNewValue(
                                    Value(cdsProfissional->FieldByName("CD_MEDICO").AsString()));
                        });
}

// ---- Custom fields -------------------------------------------------------------------------

void TdmSaude::AlteraColunaCampo(ClientDataSet& delta, UpdateKind kind) {
    // Keeps a real table column in step with the custom field's definition: an insert adds the
    // column, a delete drops it, and a change of name, type or length does both. It runs after the
    // definition row is written, and a failing ALTER TABLE is logged without stopping the save.
    auto novo = [&](const char* c) { return _NewValueString(delta.FieldByName(c)); };
    auto velho = [&](const char* c) { return _OldValueString(delta.FieldByName(c)); };
    // Only a table of the database and a plain column name make a statement;
    // anything else changes nothing.
    auto tabela = [this](const std::string& nome) -> std::string {
        // Firebird stores unquoted names in capitals, so the name is trimmed and raised before it
        // is checked and compared: " cadsocial " becomes "CADSOCIAL".
        const std::string t = fw::util::AsciiUpper(Apara(nome));
        if (!NomeSimples(t)) return {};
        dm.cdsGet_Values->Close();
        // The system flag excludes Firebird's own tables and a null RDB$VIEW_BLR excludes views,
        // leaving ordinary tables. Here the name is a value, so it can be bound.
        dm.cdsGet_Values->SetCommandText(
            "SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :TABELA AND "
            "COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL");
        dm.cdsGet_Values->Params() = {{"TABELA", Value(t)}};
        dm.cdsGet_Values->Open();
        // Read before Close, which gives up the rows. The dataset is closed again because other
        // routines share it.
        const bool existe = !dm.cdsGet_Values->IsEmpty();
        dm.cdsGet_Values->Close();
        return existe ? t : std::string();
    };
    // Checks the form of the name only; whether the column already exists is left for the ALTER
    // TABLE to find out.
    auto coluna = [](const std::string& nome) -> std::string {
        const std::string c = fw::util::AsciiUpper(Apara(nome));
        return NomeSimples(c) ? c : std::string();
    };
    auto adiciona = [&] {
        // Fields with presentation "L" own no column, so neither adding nor dropping applies to
        // them.
        if (novo("FLAG_APRESENTACAO") == "L") return;
        const std::string t = tabela(novo("ORIGEM")), c = coluna(novo("CAMPO"));
        if (t.empty() || c.empty()) {
            spdlog::warn("Campo customizado sem coluna: tabela '{}', campo '{}'", novo("ORIGEM"), novo("CAMPO"));
            return;
        }
        const int64_t tamanho = Inteiro(_NewOrOldValue(delta.FieldByName("TAMANHO")));
        // For origin "cadsocial", field "cor_olho", type "S" and length 30 this runs ALTER TABLE
        // CADSOCIAL ADD COR_OLHO VARCHAR(30).
        ExecutaIgnorandoErro("ALTER TABLE " + t + " ADD " + c + " " + TipoColuna(novo("FLAG_TIPO"), tamanho));
    };
    // Works on the old values, because after a rename or a move the existing column is still found
    // under its former table and name.
    auto remove = [&] {
        if (velho("FLAG_APRESENTACAO") == "L") return;
        const std::string t = tabela(velho("ORIGEM")), c = coluna(velho("CAMPO"));
        if (t.empty() || c.empty()) return;
        // Dropping the column also discards what the table's rows held in it.
        ExecutaIgnorandoErro("ALTER TABLE " + t + " DROP " + c);
    };
    switch (kind) {
    case UpdateKind::Insert: adiciona(); break;
    case UpdateKind::Delete: remove(); break;
    // Name, type and length are compared as text. Going from VARCHAR(20) to VARCHAR(30) counts as
    // a change of the column, while a new caption alone does not.
    case UpdateKind::Modify:
        // Only a change of the column itself; a new origin or presentation alone changes none.
        if (velho("CAMPO") == novo("CAMPO") && velho("FLAG_TIPO") == novo("FLAG_TIPO") &&
            velho("TAMANHO") == novo("TAMANHO"))
            return;
        // The drop comes first because a table cannot hold two columns of one name. The column is
        // made anew, not altered in place, so its stored contents are lost even when only the
        // length grows.
        remove();
        adiciona();
        break;
    }
}

// ---- Patients ------------------------------------------------------------------------------------

void TdmSaude::NumeraPaciente(ClientDataSet& delta, UpdateKind kind) {
    // Gives a patient without a number the next one from the right counter and leaves it in the
    // provider's tag for the detail rows. It runs for inserts and also for changes whose number
    // reads as 0.
    if (kind == UpdateKind::Delete) return;
    Field& mat = delta.FieldByName("NMATRICULA");
    if (Inteiro(_NewOrOldValue(mat)) != 0) return;
    const Value origemValor = _NewOrOldValue(delta.FieldByName("CD_UNIDADE_ORIGEM"));
    const std::string origem = origemValor.IsNull() ? std::string() : Apara(origemValor.AsString());
    int numero;
    // Blank and "0" both mean that no registering unit was given, and the general counter is used.
    if (!origem.empty() && origem != "0") {
        // A counter per registering unit, when the unit names one.
        auto& r = *dm.cdsGet_Values;
        r.Close();
        r.SetCommandText(Classe<TCaduni>().Get_SQL(TipoBanco, 7));
        r.Params() = {{"CD_UNIDADE", Value(origem)}};
        r.Open();
        // The value is taken before Close, because the same dataset runs the settings query a few
        // lines below.
        const Value cadastro = r.IsEmpty() ? Value() : r.FieldByName("CD_UNIDADE_CADASTRO").Value();
        r.Close();
        // A unit whose CD_UNIDADE_CADASTRO is 12 numbers from the counter "CADSOCIAL-12". Units
        // that name the same code share that counter, and a null falls back to the general one.
        numero = cadastro.IsNull() ? GeraIdentificador(dm, "CADSOCIAL")
                                   : GeraIdentificador(dm, "CADSOCIAL-" + cadastro.AsString());
        r.SetCommandText(Classe<TDadosMunicipios>().Get_SQL(TipoBanco, 1));
        r.Params().Clear();
        r.Open();
        const std::string replica = r.IsEmpty() ? std::string() : r.FieldByName("FLG_REPLICA_USOMUN").AsString();
        r.Close();
        Field& usomun = delta.FieldByName("USOMUN");
        const Value atual = _NewOrOldValue(usomun);
        // With the setting on "S", an empty USOMUN receives the patient number as text, 4821
        // giving "4821"; a value already there is respected. This happens only for patients with a
        // registering unit.
        if ((atual.IsNull() || Apara(atual.AsString()).empty()) && replica == "S")
            usomun.SetNewValue(Value(std::to_string(numero)));
    } else {
        numero = GeraIdentificador(dm, "CADSOCIAL");
    }
    // Must be set before the patient's units, medicines and photo are applied, since their rules
    // read it as the new key.
    dspPaciente->SetTag(numero);
    // Keeps the former number beside the new one. It is read from OldValue, so the new number
    // assigned below does not affect it.
    if (kind == UpdateKind::Modify) delta.FieldByName("NMATRICULA_ANT").SetNewValue(mat.OldValue());
    mat.SetNewValue(Value(int64_t{numero}));
}

// Runs after the patient's row is written. A change leaves an address history and an audit row; an
// insert or a change then also makes sure that the household exists. The history and household
// inserts go through ExecutaIgnorandoErro, so the patient stays saved if one of them fails.
void TdmSaude::DepoisPaciente(ClientDataSet& delta, UpdateKind kind) {
    auto campo = [&](const char* c) -> Field& { return delta.FieldByName(c); };
    auto texto = [](const Value& v) { return v.IsNull() ? std::string() : v.AsString(); };
    if (kind == UpdateKind::Modify) {
        bool mudou = false;
        // Compared as text with null read as empty, so null turning into an empty string is no
        // change. These five columns alone trigger the history: a new CEP or NUMERO by itself
        // records nothing.
        for (const char* c : {"SEGMENTO", "AREA", "MICROAREA", "FAMILIA", "ENDERECO"})
            mudou = mudou || texto(campo(c).OldValue()) != texto(_NewOrOldValue(campo(c)));
        if (mudou) {
            // The address as it was, with null numbers written as 0.
            auto numero = [&](const char* c) { return Value(Inteiro(campo(c).OldValue())); };
            int64_t usuario = 0;
            try {
                // stoll throws when the code is empty or not numeric; the history row is then
                // written with user 0 instead of being given up.
                usuario = std::stoll(dm.uMM.US_CODIGO);
            } catch (const std::exception&) {
            }
            const Params p{{"ID", Value(int64_t{GeraIdentificador(dm, "PSF_HISTORICO")})},
                           {"NMATRICULA", numero("NMATRICULA")},
                           {"SEGMENTO", campo("SEGMENTO").OldValue()},
                           {"AREA", campo("AREA").OldValue()},
                           {"MICROAREA", campo("MICROAREA").OldValue()},
                           {"FAMILIA", campo("FAMILIA").OldValue()},
                           {"CD_LOGRADOURO", numero("CD_LOGRADOURO")},
                           {"ENDERECO", campo("ENDERECO").OldValue()},
                           {"NUMERO", campo("NUMERO").OldValue()},
                           {"COMPLEMENTO", campo("COMPLEMENTO").OldValue()},
                           {"CD_BAIRRO", campo("CD_BAIRRO").OldValue()},
                           {"CEP", campo("CEP").OldValue()},
                           {"CD_UNIDADE_ALTEROU", numero("CD_UNIDADE_ALTEROU")},
                           {"CD_USUARIO", Value(usuario)}};
            // Date and time come from the database server's clock, not from this program's.
            ExecutaIgnorandoErro(
                "INSERT INTO PSF_HISTORICO (ID_PSF_HISTORICO, NMATRICULA, SEGMENTO, AREA, MICROAREA, FAMILIA, "
                "CD_LOGRADOURO, ENDERECO, NUMERO, COMPLEMENTO, CD_BAIRRO, CEP, DATA_ALTERACAO, HORA_ALTERACAO, "
                "CD_UNIDADE_ALTEROU, CD_USUARIO) VALUES (:ID, :NMATRICULA, :SEGMENTO, :AREA, :MICROAREA, :FAMILIA, "
                ":CD_LOGRADOURO, :ENDERECO, :NUMERO, :COMPLEMENTO, :CD_BAIRRO, :CEP, CURRENT_DATE, CURRENT_TIME, "
                ":CD_UNIDADE_ALTEROU, :CD_USUARIO)",
                p);
        }
        dm.Log(dm.uMM.US_LOGIN, "CADSOCIAL", delta, kind);
        // A filled NOME_UNIFICOU marks a merge of two patients, logged as former number and name,
        // then the surviving ones: "UNIFICOU PACIENTES: 120 - X -> 345 - Y".
        const Value unificou = _NewOrOldValue(campo("NOME_UNIFICOU"));
        if (!unificou.IsNull())
            dm.Log_SQL_Simples(dm.uMM.US_LOGIN,
                               "UNIFICOU PACIENTES: " + texto(_NewOrOldValue(campo("NMATRICULA_ANT"))) + " - " +
                                   unificou.AsString() + " -> " + texto(_NewOrOldValue(campo("NMATRICULA"))) + " - " +
                                   texto(_NewOrOldValue(campo("NOME"))));
    }
    if (kind == UpdateKind::Delete) return;
    // The household of the four family-health codes, created when missing.
    const std::string seg = _NewValueString(campo("SEGMENTO")), area = _NewValueString(campo("AREA")),
                      micro = _NewValueString(campo("MICROAREA")), fam = _NewValueString(campo("FAMILIA"));
    // The four codes identify a household together, so with one of them blank there is nothing to
    // look up or create.
    if (seg.empty() || area.empty() || micro.empty() || fam.empty()) return;
    auto& r = *dm.cdsGet_Data;
    r.Close();
    r.SetCommandText(Classe<TDomicilio>().Get_SQL(TipoBanco, 2));
    r.Params() = {{"SEGMENTO", Value(seg)}, {"AREA", Value(area)}, {"MICROAREA", Value(micro)}, {"FAMILIA", Value(fam)}};
    r.Open();
    // Read before Close; an existing household is left as it is, even when the patient's address
    // differs from it.
    const bool existe = !r.IsEmpty();
    r.Close();
    if (existe) return;
    // Takes the new value or else the old one, so a change that touches only the family-health
    // codes still passes the patient's address on to the new household.
    auto atual = [&](const char* c) { return _NewOrOldValue(campo(c)); };
    // If another session creates the same household between the lookup and this insert, a refusal
    // by the database is only logged. A null street code is written as 0.
    ExecutaIgnorandoErro(
        "INSERT INTO DOMICILIO (SEGMENTO, AREA, MICROAREA, FAMILIA, CD_LOGRADOURO, ENDERECO, NUMERO, COMPLEMENTO, "
        "CD_BAIRRO, CEP, CD_MUNICIPIO) VALUES (:SEGMENTO, :AREA, :MICROAREA, :FAMILIA, :CD_LOGRADOURO, :ENDERECO, "
        ":NUMERO, :COMPLEMENTO, :CD_BAIRRO, :CEP, :CD_MUNICIPIO) ",
        {{"SEGMENTO", atual("SEGMENTO")},
         {"AREA", atual("AREA")},
         {"MICROAREA", atual("MICROAREA")},
         {"FAMILIA", atual("FAMILIA")},
         {"CD_LOGRADOURO", Value(Inteiro(atual("CD_LOGRADOURO")))},
         {"ENDERECO", atual("ENDERECO")},
         {"NUMERO", atual("NUMERO")},
         {"COMPLEMENTO", atual("COMPLEMENTO")},
         {"CD_BAIRRO", atual("CD_BAIRRO")},
         {"CEP", atual("CEP")},
         {"CD_MUNICIPIO", atual("CD_MUNICIPIO")}});
}

}  // namespace tolv
