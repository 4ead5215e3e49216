/*
 * Sets up the tables of the inspection module, with the rules that run when their rows are saved.
 * A new row starts in a client dataset with a placeholder key, 0 or "00"; on insert, its provider
 * draws a free key from a counter. For establishments, visits and schedule entries, that key is
 * remembered with the save's transaction number, so detail rows applied later in the same save can
 * take it. Masters must therefore be applied before their details. Further hooks claim a visit's
 * schedule entry, recompute establishment flags and stop duplicate documents.
 */
#include "inspection/u_dm_tolvarinda.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <stdexcept>

#include "common/check_digits.h"
#include "core/classes_registro.h"
#include "core/dm_principal.h"
#include "core/key_counter.h"
#include "core/provedor_tabela.h"
#include "core/sql_literal.h"
#include "framework/data/firebird/error_text.h"
#include "inspection/change_tolvarinda.h"
#include "inspection/classes/classes_zq_cnae_proc.h"
#include "inspection/classes/classes_zq_codigos.h"
#include "inspection/classes/classes_zq_estabelecimento.h"
#include "inspection/classes/classes_zq_visitas.h"
#include "inspection/flags_estabelecimento.h"

namespace tolv {

namespace fb = fw::data::fb;
using fw::data::ClientDataSet;
using fw::data::Field;
using fw::data::Params;
using fw::data::UpdateKind;
using fw::data::Value;

namespace {

//! How many drawn keys may be found taken before a draw gives up.
constexpr int kChavesOcupadasMax = 1000;

// Null does not count as zero, so rules built on this test leave a null key as it is; only an
// explicit 0 asks for a key.
bool IgualAZero(const Field& f) {
    const Value& v = f.NewValue();
    return !v.IsNull() && v.AsInteger() == 0;
}

std::string SoDigitos(std::string_view texto) {
    std::string out;
    for (char c : texto)
        if (c >= '0' && c <= '9') out += c;
    return out;
}

//! Sets a default on a new row when the dataset has the column.
void Padrao(ClientDataSet& ds, std::string_view campo, const Value& valor) {
    if (Field* f = ds.FindField(campo)) f->SetValue(valor);
}

//! The stored document with its mask characters taken out, so a document
//! typed with or without its mask is the same document.
std::string DocumentoSemMascara(std::string_view coluna) {
    // Each pass wraps the previous expression in one more REPLACE: CPF first becomes REPLACE(CPF,
    // '.', ''), then that whole text goes inside the REPLACE for '/', and so on for five levels.
    std::string expr(coluna);
    for (const char* c : {".", "/", "-", " ", "_"}) expr = "REPLACE(" + expr + ", '" + c + "', '')";
    return expr;
}

}  // namespace

TdmTolv::TdmTolv(Tdm& dm_principal) : DataModule("dmTolv"), dm(dm_principal) {
    // The tables come first because AdicionaEventosCds dereferences the dataset pointers that this
    // call fills.
    AdicionaTabelas();
    AdicionaEventosCds();
    MostraMensagem = [](std::string_view texto, int) { spdlog::info("Mensagem: {}", texto); };
    // The unit is read again at each call, so a unit chosen after construction is picked up.
    UnidadeAtual = [this] { return dm.UnidadeEncontrada() ? Value(dm.CodigoUnidade()) : Value(); };
    ValidaCampoLookup = [this](const ArgumentosLookup& args, Field& campo) { ConsultaCampo(*this, args, campo); };
    if (dm.AtribuiuEventos()) {
        dm.AtribuiEventosProvider(*this);
        dm.AtribuiEventosCDS(*this);
    }
}

std::string TdmTolv::MensagemDuplicado(std::string_view nome_fantasia) {
    return "Já existe um(a) estabelecimento/pessoa [ " + std::string(nome_fantasia) +
           " ] cadastrado com o mesmo CNPJ/CPF!";
}

// ---- Providers ---------------------------------------------------------------------------

void TdmTolv::AdicionaTabelas() {
    ConexaoBanco& cnx = dm.Conexao;
    // Gives back both a client dataset and a provider, for the tables edited through this module's
    // own datasets.
    auto tabela = [&](const std::string& nome, const std::string& t, const TClasse_Base& classe, RegraRegistro antes) {
        return tolv::AdicionaTabela(*this, dm, cnx, {.nome = nome, .tabela = t, .classe = classe, .antes = std::move(antes)});
    };
    // Gives back a provider alone, as the detail rows come from datasets that the forms own.
    auto detalhe = [&](const std::string& nome, const std::string& t, const TClasse_Base& classe, RegraRegistro antes) {
        return AdicionaProvedorTabela(*this, dm, cnx, {.nome = nome, .tabela = t, .classe = classe, .antes = std::move(antes)});
    };
    // Limits a rule to inserted rows, so an update or a delete never draws or replaces a key.
    auto na_insercao = [](auto regra) {
        return [regra](ClientDataSet& delta, UpdateKind kind) {
            if (kind == UpdateKind::Insert) regra(delta);
        };
    };

    {
        auto p = tabela("Agente", "AGENTES", Classe<TAgentes>(), na_insercao([this](ClientDataSet& d) {
            Field& f = d.FieldByName("CD_AGENTE");
            // Only the placeholder "00" is replaced; a code typed by the user, or a null, goes
            // through unchanged.
            if (f.NewValue().IsNull() || f.NewValue().AsString() != "00") return;
            // Written with at least two digits, and never longer than the column.
            const int tamanho = f.Size() > 0 ? f.Size() : 2;
            // The number is formatted before it is looked up, so the search for a taken key uses
            // the stored form. Number 7 becomes "07" and 123 becomes "123"; with a column of two
            // characters, 100 raises the error instead of being cut.
            f.SetNewValue(ChaveLivre("AGENTES", "AGENTES", "CD_AGENTE", {}, [tamanho](int chave) {
                std::string codigo = fmt::format("{:02d}", chave);
                if (static_cast<int>(codigo.size()) > tamanho)
                    throw std::runtime_error("Não há mais códigos de agente livres: o contador de AGENTES chegou a " +
                                             codigo + " e o código tem " + std::to_string(tamanho) + " caracteres.");
                return Value(std::move(codigo));
            }));
        }));
        cdsAgente = p.cds;
        dspAgente = p.dsp;
    }
    {
        auto p = tabela("Estab", "ZQ_ESTABELECIMENTO", Classe<TZq_estabelecimento>(), na_insercao([this](ClientDataSet& d) {
            const Value chave = ChaveLivre("ZQ_ESTABELECIMENTO", "ZQ_ESTABELECIMENTO", "CD_ESTABELECIMENTO");
            // dspEstab is read through `this` when a row is inserted, not when the rule is
            // created, so it is right that the member is assigned only further down.
            GuardaMestre(m_estab, dspEstab, chave);
            d.FieldByName("CD_ESTABELECIMENTO").SetNewValue(chave);
        }));
        cdsEstab = p.cds;
        dspEstab = p.dsp;
    }
    // The counter bears the table's name in these cases, which is why `contador` is passed for
    // both. A code other than 0 is kept as given.
    auto codigo_se_zero = [this](std::string coluna, std::string contador) {
        return [this, coluna, contador](ClientDataSet& d) { ChaveSeZero(d, coluna, contador, contador); };
    };
    {
        auto p = tabela("Responsavel", "ZQ_RESPONSAVEIS", Classe<TZq_responsaveis>(),
                        na_insercao(codigo_se_zero("CD_RESPONSAVEL", "ZQ_RESPONSAVEIS")));
        cdsResponsavel = p.cds;
        dspResponsavel = p.dsp;
        // `p` is reused from here on, so its two pointers must be copied to the members before the
        // next call overwrites them.
        p = tabela("Procedimento", "ZQ_TBPROC", Classe<TZq_tbproc>(), na_insercao(codigo_se_zero("PR_CODIGO", "ZQ_TBPROC")));
        cdsProcedimento = p.cds;
        dspProcedimento = p.dsp;
        p = tabela("Providencia", "ZQ_TBPROV", Classe<TZq_tbprov>(), na_insercao(codigo_se_zero("PV_CODIGO", "ZQ_TBPROV")));
        cdsProvidencia = p.cds;
        dspProvidencia = p.dsp;
        p = tabela("Origem", "ZQ_TBVIOR", Classe<TZq_tbvior>(), na_insercao(codigo_se_zero("OR_CODIGO", "ZQ_TBVIOR")));
        cdsOrigem = p.cds;
        dspOrigem = p.dsp;
        p = tabela("Finalidade", "ZQ_TBVIFI", Classe<TZq_tbvifi>(), na_insercao(codigo_se_zero("FI_CODIGO", "ZQ_TBVIFI")));
        cdsFinalidade = p.cds;
        dspFinalidade = p.dsp;
        // The CNAE code is typed by the user.
        p = tabela("CNAE", "ZQ_TBCNAE", Classe<TZq_tbcnae>(), {});
        cdsCNAE = p.cds;
        dspCNAE = p.dsp;
    }

    // Production numbers come from one counter shared by every unit.
    auto numero_producao = [this](ClientDataSet& d) {
        // Although the counter is shared, a number counts as taken only if the row's own unit
        // already has it.
        const Value unidade = d.FieldByName("CD_UNIDADE").NewValue();
        d.FieldByName("NPRODUCAO")
            .SetNewValue(ChaveLivre("ZQ_PRODUCAO", "ZQ_PRODUCAO", "NPRODUCAO", {{"CD_UNIDADE", unidade}}));
    };
    {
        // Here each inserted row gets a new number whatever it carries, while the visit's
        // production rows below draw one only for a 0.
        auto p = tabela("Prod", "ZQ_PRODUCAO", Classe<TZq_producao>(), na_insercao(numero_producao));
        cdsProd = p.cds;
        dspProd = p.dsp;
    }
    {
        // Visit numbers come from one counter per health unit.
        auto p = tabela("Visita", "ZQ_VISITAS", Classe<TZq_visitas>(), na_insercao([this](ClientDataSet& d) {
            const Value unidade = d.FieldByName("CD_UNIDADE").NewValue();
            // The unit goes into the counter's name padded to seven digits: unit 12 draws from
            // "VIS-0000012". A null unit is named as 0.
            const int64_t cd_unidade = unidade.IsNull() ? 0 : unidade.AsInteger();
            const Value chave = ChaveLivre(fmt::format("VIS-{:07d}", cd_unidade), "ZQ_VISITAS", "CD_VISITA",
                                         {{"CD_UNIDADE", unidade}});
            // The key is kept before it is written to the row, so that the visit's detail rows,
            // applied later in this save, can find it in m_visita.
            GuardaMestre(m_visita, dspVisita, chave);
            d.FieldByName("CD_VISITA").SetNewValue(chave);
        }));
        cdsVisita = p.cds;
        dspVisita = p.dsp;
    }
    {
        auto p = tabela("Agenda", "ZQ_AGENDA_VISITA", Classe<TZq_agenda_visita>(), na_insercao([this](ClientDataSet& d) {
            const Value chave = ChaveLivre("ZQ_AGENDA_VISITA", "ZQ_AGENDA_VISITA", "CD_AGENDA");
            GuardaMestre(m_agenda, dspAgenda, chave);
            d.FieldByName("CD_AGENDA").SetNewValue(chave);
        }));
        cdsAgenda = p.cds;
        dspAgenda = p.dsp;
    }

    // Shared by the four detail providers of a visit. It reads m_visita at the time of the insert,
    // so the visit must already have gone through dspVisita.
    auto da_visita = [this](ClientDataSet& d) { ChaveDoMestre(d, "CD_VISITA", m_visita, "ZQ_VISITAS"); };
    dspVisProv = detalhe("VisProv", "ZQ_VISITA_PROVIDENCIA", Classe<TZq_visita_providencia>(), na_insercao(da_visita));
    dspVisFin = detalhe("VisFin", "ZQ_VISITA_FINALIDADE", Classe<TZq_visita_finalidade>(), na_insercao(da_visita));
    dspVisProd = detalhe("VisProd", "ZQ_PRODUCAO", Classe<TZq_producao>(), na_insercao([=, this](ClientDataSet& d) {
        // Two keys are settled for this row: first the visit it belongs to, then its own
        // production number if that is still 0.
        da_visita(d);
        if (IgualAZero(d.FieldByName("NPRODUCAO"))) numero_producao(d);
    }));
    dspVisProf = detalhe("VisProf", "ZQ_VISITAS_PROF", Classe<TZq_Visitas_Prof>(), na_insercao(da_visita));

    auto do_estab = [this](ClientDataSet& d) {
        ChaveDoMestre(d, "CD_ESTABELECIMENTO", m_estab, "ZQ_ESTABELECIMENTO");
    };
    dspEstCna = detalhe("EstCna", "ZQ_ESTAB_CNAE", Classe<TZq_estab_cnae>(), na_insercao(do_estab));
    dspEstRes = detalhe("EstRes", "ZQ_ESTAB_RESPONSAVEL", Classe<TZq_estab_responsavel>(), na_insercao(do_estab));
    dspAgeFin = detalhe("AgeFin", "ZQ_AGENDA_FINALIDADE", Classe<TZq_agenda_finalidade>(),
                        na_insercao([this](ClientDataSet& d) { ChaveDoMestre(d, "CD_AGENDA", m_agenda, "ZQ_AGENDA_VISITA"); }));

    // A visit recorded from a schedule entry claims the entry in the visit's
    // own save, before the visit is written: the entry must still be there
    // and not launched yet (another user may have deleted or launched it
    // meanwhile), else nothing is saved. Claimed before the visit's number
    // is drawn: the unit's counter stays locked from the draw to the end of
    // the save, and a refused claim draws nothing.
    auto chaves_visita = dspVisita->BeforeUpdateRecord;
    // The handler already in place is copied and called from the new one, since a plain assignment
    // would drop it along with the drawing of CD_VISITA. An exception from the claim leaves before
    // that call.
    dspVisita->BeforeUpdateRecord = [this, chaves_visita](fw::data::DataSetProvider& s, ClientDataSet& delta,
                                                          UpdateKind kind, bool& aplicado) {
        if (kind == UpdateKind::Insert) ReservaAgendamento(delta);
        chaves_visita(s, delta, kind, aplicado);
    };

    // After an activity row's audit entry, the establishment's derived flags
    // follow its activities as this save now has them; a failure fails the save.
    auto auditoria = dspEstCna->AfterUpdateRecord;
    dspEstCna->AfterUpdateRecord = [this, auditoria](fw::data::DataSetProvider& s, ClientDataSet& delta, UpdateKind kind) {
        auditoria(s, delta, kind);
        DentroDaGravacao("ZQ_ESTAB_CNAE");
        RecalculaFlagsEstabelecimento(dm.Conexao.Banco(), dm.uMM.TD, delta);
    };
    // The establishment's own row too: one saved without activities has its
    // flags right at once, not only after some later save with activities.
    auto auditoria_estab = dspEstab->AfterUpdateRecord;
    dspEstab->AfterUpdateRecord = [this, auditoria_estab](fw::data::DataSetProvider& s, ClientDataSet& delta,
                                                          UpdateKind kind) {
        auditoria_estab(s, delta, kind);
        // A deleted establishment has no row left to carry flags, so the recalculation is skipped.
        if (kind == UpdateKind::Delete) return;
        DentroDaGravacao("ZQ_ESTABELECIMENTO");
        RecalculaFlagsEstabelecimento(dm.Conexao.Banco(), dm.uMM.TD, delta);
    };
}

// An active TD is the sign that a save is running. Work that must be committed or undone with the
// save calls this first.
void TdmTolv::DentroDaGravacao(std::string_view tabela) const {
    if (!dm.uMM.TD.Active())
        throw std::runtime_error("As linhas de " + std::string(tabela) +
                                 " só são gravadas dentro de uma gravação (SalvarDados).");
}

int64_t TdmTolv::TransacaoDaGravacao(std::string_view tabela) {
    DentroDaGravacao(tabela);
    // The serial tells one save from another, which lets ChaveDoMestre see whether a remembered
    // key belongs to the current one.
    return dm.uMM.TD.Serial();
}

void TdmTolv::ReservaAgendamento(ClientDataSet& delta) {
    const Value agenda = delta.FieldByName("CD_AGENDA").NewValue();
    // A visit that did not come from a schedule entry has nothing to claim and is saved without
    // this step.
    if (agenda.IsNull()) return;
    DentroDaGravacao("ZQ_VISITAS");
    int64_t reservadas = 0;
    try {
        // Testing and marking in a single UPDATE leaves no gap for another save to slip in
        // between. IS DISTINCT FROM also matches a null FLAG_OK, which a plain <> would pass over.
        // The row count is the answer: 1 means claimed, 0 means the entry is gone or already has
        // 'S'.
        reservadas = fb::Execute(dm.Conexao.Banco(), dm.uMM.TD,
                                 "UPDATE ZQ_AGENDA_VISITA SET FLAG_OK = 'S' WHERE CD_AGENDA = :CD_AGENDA "
                                 "AND FLAG_OK IS DISTINCT FROM 'S'",
                                 {{"CD_AGENDA", agenda}});
    } catch (const fb::DatabaseError& e) {
        // Another user's save holds the entry: his launch wins.
        if (e.IsConnectionLost()) throw;
        spdlog::info("agendamento {} disputado: {}", agenda.AsString(), fw::data::fb::ErrorText(e));
    }
    if (reservadas == 0) throw std::runtime_error(kAgendamentoIndisponivel);
}

// Tries counter numbers one after another until the table has no row with that key. If 41 and 42
// were typed by hand and the counter gives 41, the loop passes over 41 and 42 and returns 43. The
// caller writes the key to the row; nothing is stored in the table here.
Value TdmTolv::ChaveLivre(std::string_view contador, const std::string& tabela, const std::string& coluna,
                          const Params& outras, const std::function<Value(int)>& formata) {
    std::string sql = "SELECT 1 FROM " + SqlIdentifier(tabela) + " WHERE " + SqlIdentifier(coluna) + " = :CHAVE";
    // Each extra key column becomes a condition whose parameter has the column's own name, such as
    // AND CD_UNIDADE = :CD_UNIDADE, so `outras` can serve directly as the parameter list.
    for (const auto& [nome, valor] : outras.Items()) sql += " AND " + SqlIdentifier(nome) + " = :" + nome;
    fb::Attachment& att = dm.Conexao.Banco();
    auto ocupada = [&](const Value& chave) {
        Params params = outras;
        params.Set("CHAVE", chave);
        // Inside a save the lookup uses the save's own transaction, which also sees rows written
        // earlier in that save and not yet committed. Outside one, a short read-only transaction
        // is enough.
        if (dm.uMM.TD.Active()) return !fb::Query(att, dm.uMM.TD, sql, params).rows.empty();
        auto tr = att.StartTransaction({.read_only = true});
        return !fb::Query(att, tr, sql, params).rows.empty();
    };
    // The limit keeps a counter that lies far behind the table's keys from holding the save in an
    // endless loop.
    for (int tentativa = 0; tentativa <= kChavesOcupadasMax; ++tentativa) {
        const int numero = GeraIdentificador(dm, contador);
        const Value chave = formata ? formata(numero) : Value(int64_t{numero});
        if (!ocupada(chave)) return chave;
    }
    throw std::runtime_error("Nenhuma chave livre em " + tabela + " após " + std::to_string(kChavesOcupadasMax) +
                             " tentativas do contador " + std::string(contador) + ".");
}

void TdmTolv::GuardaMestre(ChaveMestre& m, TProvedor* dsp, const Value& valor) {
    const int chave = static_cast<int>(valor.AsInteger());
    m.chave = chave;
    // A key drawn outside a save is marked -1, which ChaveDoMestre refuses, so it can never be
    // handed to a detail row.
    m.transacao = dm.uMM.TD.Active() ? TransacaoDaGravacao("") : -1;
    dsp->SetTag(chave);
}

// Links a new detail row to its new master. If a visit got key 57 in the save with serial 9, a
// detail row with CD_VISITA 0 in that save takes 57; the same row in save 10 raises the error. A
// row with any other value, or null, already has its answer and is left alone. One slot holds one
// key, so the details take that of the last master inserted.
void TdmTolv::ChaveDoMestre(ClientDataSet& delta, std::string_view coluna, const ChaveMestre& m,
                            std::string_view tabela_mestre) {
    Field& f = delta.FieldByName(coluna);
    if (!IgualAZero(f)) return;
    // A key left over from an earlier save would tie the row to another master.
    if (m.transacao < 0 || m.transacao != TransacaoDaGravacao(tabela_mestre))
        throw std::runtime_error("Linha com " + std::string(coluna) + " = 0 sem um registro novo de " +
                                 std::string(tabela_mestre) + " gravado antes dela na mesma gravação.");
    f.SetNewValue(m.chave);
}

void TdmTolv::ChaveSeZero(ClientDataSet& delta, const std::string& coluna, std::string_view contador,
                          const std::string& tabela, const Params& outras) {
    Field& f = delta.FieldByName(coluna);
    // The draw happens only for a 0, so a row with a given code does not use up a number of the
    // counter.
    if (IgualAZero(f)) f.SetNewValue(ChaveLivre(contador, tabela, coluna, outras));
}

// ---- Client datasets ----------------------------------------------------------------------

void TdmTolv::AdicionaEventosCds() {
    const auto hoje = [] { return Value(fw::data::Timestamp::Now().date); };
    // The function may have been replaced or emptied by the shell, so it is tested at each call. A
    // null unit stays null; any other value is turned into an integer.
    const auto unidade = [this] {
        const Value u = UnidadeAtual ? UnidadeAtual() : Value();
        return u.IsNull() ? u : Value(u.AsInteger());
    };
    cdsEstab->OnNewRecord = [hoje](ClientDataSet& ds) {
        // The 0 is a placeholder until the row is inserted through dspEstab, which then draws the
        // real key.
        Padrao(ds, "CD_ESTABELECIMENTO", Value(int64_t{0}));
        Padrao(ds, "DT_CADASTRO", hoje());
        Padrao(ds, "FLG_FISICA_JURIDICA", Value("J"));
        Padrao(ds, "FLG_POSSUI_PISCINA", Value("N"));
        Padrao(ds, "FLG_POSSUI_CONTROLE", Value("N"));
        Padrao(ds, "FLG_ALBERGANTE_ALBERGADO", Value("E"));
        Padrao(ds, "FLG_MATRIZ_FILIAL", Value("M"));
    };
    cdsVisita->OnNewRecord = [hoje, unidade](ClientDataSet& ds) {
        Padrao(ds, "CD_UNIDADE", unidade());
        Padrao(ds, "CD_VISITA", Value(int64_t{0}));
        Padrao(ds, "DT_VISITA", hoje());
        Padrao(ds, "HR_VISITA", Value(fw::data::Timestamp::Now().time));
    };
    cdsAgenda->OnNewRecord = [hoje, unidade](ClientDataSet& ds) {
        Padrao(ds, "CD_UNIDADE", unidade());
        Padrao(ds, "CD_AGENDA", Value(int64_t{0}));
        Padrao(ds, "DT_VISITA", hoje());
    };
    cdsProd->OnNewRecord = [hoje, unidade](ClientDataSet& ds) {
        Padrao(ds, "CD_UNIDADE", unidade());
        Padrao(ds, "NPRODUCAO", Value(int64_t{0}));
        Padrao(ds, "DATA", hoje());
        Padrao(ds, "QTD", Value(int64_t{1}));
    };
    // The agent's code is text, so its placeholder is "00", the exact value that the insert rule
    // of dspAgente looks for.
    cdsAgente->OnNewRecord = [](ClientDataSet& ds) { Padrao(ds, "CD_AGENTE", Value("00")); };
    const std::pair<ClientDataSet*, const char*> codigos[] = {{cdsResponsavel, "CD_RESPONSAVEL"},
                                                              {cdsProcedimento, "PR_CODIGO"},
                                                              {cdsProvidencia, "PV_CODIGO"},
                                                              {cdsOrigem, "OR_CODIGO"},
                                                              {cdsFinalidade, "FI_CODIGO"}};
    // Each handler captures its own string copy of the column name, as it runs long after this
    // loop and its array are gone.
    for (const auto& [cds, chave] : codigos)
        cds->OnNewRecord = [campo = std::string(chave)](ClientDataSet& ds) { Padrao(ds, campo, Value(int64_t{0})); };

    cdsEstab->BeforePost = [this](ClientDataSet& ds) { cdsEstabBeforePost(ds); };

    // Each open (a copy into the dataset included) gives the fields their
    // lookups again, as a copy makes new fields.
    TChange_tolvarinda::Liga(*this);
}

void TdmTolv::cdsEstabBeforePost(ClientDataSet& ds) {
    // The check covers new rows only; editing an establishment already stored does not run it.
    if (ds.State() != fw::data::DataSetState::Insert) return;
    const Field* tipo = ds.FindField("FLG_FISICA_JURIDICA");
    // The person type decides which document is compared: "J" uses CNPJ and "F" uses CPF. With any
    // other type, or without the column, the row is posted unchecked.
    const std::string pessoa = tipo ? tipo->AsString() : std::string();
    std::string coluna;
    if (pessoa == "J") coluna = "CNPJ";
    else if (pessoa == "F") coluna = "CPF";
    else return;
    const Field* documento = ds.FindField(coluna);
    // Compared without the mask, so a document stored with or without it (an
    // alphanumeric CNPJ with its letters) is the same document. One with no
    // digits identifies nobody: two persons without a CPF are not the same person.
    const std::string texto = documento ? documento->AsString() : std::string();
    // The typed value is reduced in the same way as the stored one: a CPF typed as 111.222.333-44
    // is searched as 11122233344.
    const std::string normal = coluna == "CNPJ" ? SoCaracteresCNPJ(texto) : SoDigitos(texto);
    if (normal.empty()) return;

    auto& runner = *dm.cdsGet_Data;
    runner.Close();
    // The column name put into the text can only be one of the two literals above, while the
    // document itself travels as a parameter. UPPER brings stored letters to capitals before the
    // comparison.
    runner.SetCommandText("SELECT CD_ESTABELECIMENTO, NOME_FANTASIA FROM ZQ_ESTABELECIMENTO WHERE (" + coluna +
                          " IS NOT NULL AND UPPER(" + DocumentoSemMascara(coluna) + ") = :DOCUMENTO)");
    runner.Params() = {{"DOCUMENTO", normal}};
    runner.Open();
    const bool existe = !runner.IsEmpty();
    // The name is copied out before the shared query dataset is closed, since the message below
    // still needs it.
    const std::string nome = existe ? runner.FieldByName("NOME_FANTASIA").AsString() : std::string();
    runner.Close();
    if (!existe) return;
    // The message comes before Abort because Abort ends the post, and nothing after it in this
    // handler would run.
    MostraMensagem(MensagemDuplicado(nome), kIconeDuplicado);
    fw::data::Abort();
}

}  // namespace tolv
