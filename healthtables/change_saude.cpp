/*
 * Reacts to a changed code field by reading the matching row and filling, refusing or clearing
 * fields of the same record. Handlers with rules of their own query through Consulta on the data
 * module's shared datasets, read the returned packet with Coluna and Texto, and report through
 * Mostra. The plain code lookups differ just in a constant argument set, and a macro writes their
 * bodies. A handler's field lookup runs before its own checks, since it may fill fields that the
 * checks read or clear the code itself. A refusal mostly means a message followed by clearing the
 * changed field, whereas the postcode check also aborts the operation.
 */
#include "healthtables/change_saude.h"

#include "common/valida_campo_lookup.h"
#include "core/consulta_runner.h"
#include "core/dm_principal.h"
#include "framework/data/errors.h"
#include "framework/data/client_dataset.h"
#include "framework/data/field.h"
#include "healthtables/classe_internacao.h"
#include "healthtables/classes_cidadao.h"
#include "healthtables/classes_estoque.h"
#include "healthtables/classes_faturamento.h"
#include "healthtables/dm_saude.h"

namespace tolv::saude {

using fw::data::ClientDataSet;
using fw::data::DataPacket;
using fw::data::Field;
using fw::data::Params;
using fw::data::Value;

namespace {

// Icon numbers passed on as the second argument of MostraMensagem.
constexpr int kErro = 1;
constexpr int kInformacao = 2;

// Finds a column by its exact name in row `linha` of a packet. An unknown name or a row past the
// end gives a null Value instead of an error, so callers may read row 0 of an empty result.
Value Coluna(const DataPacket& p, size_t linha, std::string_view nome) {
    for (size_t i = 0; i < p.fields.size(); ++i)
        if (p.fields[i].name == nome && linha < p.rows.size()) return p.rows[linha][i];
    return Value();
}

// Turns null into empty text, so that messages and SetAsString can take any column without a test
// of their own.
std::string Texto(const Value& v) { return v.IsNull() ? std::string() : v.AsString(); }

// The message callback is optional. Without it the text is dropped, but the caller still goes on
// to clear the field or abort.
void Mostra(Tdm& dm, const std::string& texto, int icone) {
    if (dm.MostraMensagem) dm.MostraMensagem(texto, icone);
}

// Recognises the stay dataset by its name, so renaming cdsInterna would make the handlers run
// their stay and price-table checks there too.
bool NaInternacao(const Field& f) { return f.DataSet().Name() == "cdsInterna"; }

}  // namespace

const ArgumentosLookup TChange_principal::NMATRICULA{
    "CADSOCIAL", "NMATRICULA", "NOME,DATANASCIMENTO,CPF,SEXO,DATAMATRICULA,NCARTAO,FONE,FONE2,CELULAR", "",
    "Paciente não encontrado!", "I", true};
// The two column lists pair up by position: NOME goes to the field CONVENIO, and the four
// FLG_EXIGE columns go to fields of the same name. A column added to one list needs its partner at
// the same place in the other.
const ArgumentosLookup TChange_principal::CD_CONVENIO_PAC{
    "CONVENIOS", "CD_CONVENIO",
    "NOME,FLG_EXIGE_PLANO_PAC,FLG_EXIGE_CARTEIRA_PAC,FLG_EXIGE_VALIDADE_PAC,FLG_EXIGE_ADM_PAC",
    "CONVENIO,FLG_EXIGE_PLANO_PAC,FLG_EXIGE_CARTEIRA_PAC,FLG_EXIGE_VALIDADE_PAC,FLG_EXIGE_ADM_PAC",
    "Convênio não encontrado!", "I", true};
const ArgumentosLookup TChange_principal::ID_PROCED_TABELA{"PROCEDIMENTO", "ID_PROCED", "CD_PROCED,DE_PROCED,CD_TABELA",
                                                           "", "Procedimento não encontrado!", "I", true};

void TChange_principal::NMATRICULA_OnChange(Tdm& dm, Field& Sender) {
    // The lookup can clear a code it does not find, so the null test after it covers both an
    // emptied field and an unknown patient.
    dm.ValidaCampoLookup(NMATRICULA, Sender);
    if (Sender.IsNull() || NaInternacao(Sender)) return;
    const DataPacket p = Consulta(*dm.cdsGet_Values, Classe<TInternacao>().Get_SQL(TipoBanco, 17),
                                  {{"NMATRICULA", Sender.Value()}});
    // No row from statement 17 means no open stay, and the number stands. Otherwise the first row
    // supplies the stay number for the message, read before the field is cleared.
    if (p.rows.empty()) return;
    Mostra(dm, "Paciente já está internado! No. da Internação: " + Texto(Coluna(p, 0, "CD_INTERNACAO")), kInformacao);
    Sender.Clear();
}

// Works in three steps: copy the patient's data, refuse one who has an open stay, then ask about a
// recent discharge. The last two concern new records outside cdsInterna, so editing an existing
// record refreshes the data without asking anything.
void TChange_principal::NMATRICULA_CONVENIO_OnChange(TdmSaude& s, Field& Sender) {
    Tdm& dm = s.dm;
    ClientDataSet& ds = Sender.DataSet();
    // Each name is both a column of the citizen's statement and a field of the record, so one list
    // serves for clearing and for copying. A field the dataset lacks is skipped.
    static constexpr const char* kCampos[] = {"NOME",    "DATANASCIMENTO", "SEXO", "CPF",    "DATAMATRICULA",
                                              "NCARTAO", "FONE",           "FONE2", "CELULAR"};
    if (Sender.IsNull()) {
        for (const char* c : kCampos)
            if (Field* f = ds.FindField(c)) f->Clear();
        if (Field* f = ds.FindField("CD_CONVENIO")) f->Clear();
        return;
    }
    const DataPacket p = Consulta(*dm.cdsGet_Data, Classe<TCadsocial>().Get_SQL(TipoBanco, 2),
                                  {{"NMATRICULA", Value(Sender.DisplayText())}});
    if (!p.rows.empty()) {
        // These fields are overwritten at each change, a null column becoming empty text, so
        // nothing of the previously chosen patient remains in them.
        for (const char* c : kCampos)
            if (Field* f = ds.FindField(c)) f->SetAsString(Texto(Coluna(p, 0, c)));
        // The agreement and the plan are filled just where the record has none, which keeps a
        // choice already made. With agreement 5 in the record and 3 in the patient's register, 5
        // stays.
        if (Field* f = ds.FindField("CD_CONVENIO"); f && f->IsNull()) f->SetValue(Coluna(p, 0, "CD_CONVENIO"));
        if (Field* f = ds.FindField("CD_PLANO"); f && f->IsNull() && !Coluna(p, 0, "CD_PLANO").IsNull())
            f->SetValue(Coluna(p, 0, "CD_PLANO"));
    }
    // The insert state marks a new record. The null test is repeated because the assignments above
    // may have run other handlers of the same dataset.
    if (Sender.IsNull() || NaInternacao(Sender) || ds.State() != fw::data::DataSetState::Insert) return;
    const auto& internacao = Classe<TInternacao>();
    const DataPacket aberta =
        Consulta(*dm.cdsAux, internacao.Get_SQL(TipoBanco, 17), {{"NMATRICULA", Sender.Value()}});
    if (!aberta.rows.empty()) {
        Mostra(dm, "Paciente já está internado!\rInternação: " + Texto(Coluna(aberta, 0, "CD_INTERNACAO")),
               kInformacao);
        Sender.Clear();
        return;
    }
    // The admission date of the record goes to statement 23 as its reference date. A dataset
    // without DT_INTERNA sends a null date instead of failing.
    const Field* entrada = ds.FindField("DT_INTERNA");
    const DataPacket recente = Consulta(*dm.cdsAux, internacao.Get_SQL(TipoBanco, 23),
                                        {{"NMATRICULA", Sender.Value()}, {"DATA", entrada ? entrada->Value() : Value()}});
    if (recente.rows.empty()) return;
    const std::string pergunta = "Paciente possui alta recente!\r\r  Internação: " +
                                 Texto(Coluna(recente, 0, "CD_INTERNACAO")) + "\r  Alta: " +
                                 Texto(Coluna(recente, 0, "DT_SAIDA")) +
                                 "\r\r  Deseja realmente registrar nova internação?";
    // Silence counts as a refusal: with no Confirma callback set, or with the answer no, the
    // patient number is cleared. The number stays just on an explicit yes.
    if (!s.Confirma || !s.Confirma(pergunta)) Sender.Clear();
}

void TChange_principal::CD_CONVENIO_PAC_OnChange(TdmSaude& s, Field& Sender) {
    Tdm& dm = s.dm;
    // Must come before the plan query, which needs a valid agreement: a code the lookup cleared
    // ends the handler at the null test.
    dm.ValidaCampoLookup(CD_CONVENIO_PAC, Sender);
    if (Sender.IsNull()) return;
    const DataPacket planos =
        Consulta(*dm.cdsGet_Data, Classe<TPlanos>().Get_SQL(TipoBanco, 2), {{"CD_CONVENIO", Sender.Value()}});
    // The list is replaced even when the agreement has no plans, so the plans of the agreement
    // chosen before do not linger.
    s.PlanosDoConvenio = planos;
    // Exactly one plan leaves no choice and is filled in. With none or with several, CD_PLANO is
    // left as it is.
    if (planos.rows.size() == 1)
        if (Field* f = Sender.DataSet().FindField("CD_PLANO")) f->SetValue(Coluna(planos, 0, "CD_PLANO"));
}

void TChange_principal::ID_PROCED_TABELA_OnChange(Tdm& dm, Field& Sender) {
    // Besides checking the code, the lookup copies CD_TABELA into the record under the same name.
    // The price-table check below reads that field, so the order matters.
    dm.ValidaCampoLookup(ID_PROCED_TABELA, Sender);
    ClientDataSet& ds = Sender.DataSet();
    const Field* convenio = ds.FindField("CD_CONVENIO");
    // Without an agreement there are no price tables to compare with, and the procedure is
    // accepted as it is.
    if (Sender.IsNull() || NaInternacao(Sender) || !convenio || convenio->IsNull()) return;
    const DataPacket p =
        Consulta(*dm.cdsGet_Values, Classe<TConvenios>().Get_SQL(TipoBanco, 2), {{"CD_CONVENIO", convenio->Value()}});
    const Field* tabela = ds.FindField("CD_TABELA");
    const std::string t = tabela ? Texto(tabela->Value()) : std::string();
    // One match among the three price tables is enough. With tables 1, 2 and 3 in the agreement, a
    // procedure of table 2 returns here, while one of table 5 falls through to the message and is
    // cleared.
    for (const char* c : {"CD_TAB_PROF", "CD_TAB_HOSP", "CD_TAB_SADT"})
        if (t == Texto(Coluna(p, 0, c))) return;
    Mostra(dm, "Procedimento inválido para o Convênio do Paciente!", kInformacao);
    Sender.Clear();
}

void TChange_principal::CADPRO_MOnChange(Tdm& dm, Field& Sender) {
    if (Sender.IsNull()) return;
    // The unit comes from the module's current-unit dataset. While that dataset is closed the
    // parameter is null, as reading a field of it would have no row to read from.
    const Value unidade =
        dm.cdsUA()->Active() ? dm.cdsUA()->FieldByName("CD_UNIDADE").Value() : Value();
    const DataPacket p = Consulta(*dm.cdsGet_Data, Classe<TCadest>().Get_SQL(TipoBanco, 3),
                                  {{"CD_UNIDADE", unidade}, {"CADPRO", Value(Sender.DisplayText())}});
    ClientDataSet& ds = Sender.DataSet();
    // There is no test for an empty result: Coluna then gives null and Texto empty text, so an
    // item not found blanks its name and unit.
    for (const char* c : {"DISC1", "UNID1"})
        if (Field* f = ds.FindField(c)) f->SetAsString(Texto(Coluna(p, 0, c)));
}

namespace {

//! The item of statement 11 checked and copied into `destino`; false when refused.
void ProdutoUso(Tdm& dm, Field& Sender, ClientDataSet* destino, bool pacuso) {
    // A cleared code needs no check. This also ends a further run of the handler caused by the
    // Clear of an inactive item.
    if (Sender.IsNull()) return;
    const DataPacket p = Consulta(*dm.cdsGet_Data, Classe<TCadest>().Get_SQL(TipoBanco, 11),
                                  {{"CADPRO", Value(Sender.DisplayText())}});
    // An unknown item gives the message and leaves the code in the field; the inactive item below
    // also has its code cleared.
    if (p.rows.empty()) {
        Mostra(dm, pacuso ? "Produto não Cadastrado !" : "Produto não Cadastrado!", kErro);
        return;
    }
    if (Texto(Coluna(p, 0, "FLG_ATIVO")) == "F") {
        Mostra(dm,
               "Produto INATIVO - " + Texto(Coluna(p, 0, "DISC1")) + "\r\r" +
                   (pacuso ? "Operação cancelada!!!" : "Operação cancelada!"),
               kErro);
        Sender.Clear();
        return;
    }
    // Without a target dataset the item has still been checked above; just the copy of its name
    // and unit is left out.
    if (!destino) return;
    for (const char* c : {"DISC1", "UNID1"})
        if (Field* f = destino->FindField(c)) f->SetAsString(Texto(Coluna(p, 0, c)));
}

}  // namespace

void TChange_principal::CADPRO_USO_OnChange(Tdm& dm, Field& Sender) {
    // The record that holds the code also receives the name and unit. The grid line is refreshed
    // afterwards in every case, so it also shows a code that was cleared.
    ProdutoUso(dm, Sender, &Sender.DataSet(), false);
    AtualizaLinhaGrid(Sender.Origin());
}

void TChange_principal::CADPRO_PACUSO_OnChange(TdmSaude& s, Field& Sender) {
    // The name and unit go to cdsPacUso, not to the dataset of the changed field. A closed list is
    // passed as null, which keeps the check and skips the copy.
    ProdutoUso(s.dm, Sender, s.cdsPacUso->Active() ? s.cdsPacUso : nullptr, true);
}

// ---- Lookups of the wider system's codes -----------------------------------------------------

namespace {

// Table, key, looked-up columns, receiving fields (empty: the same names),
// message, key type, focus back on a code not found.
const ArgumentosLookup kCbo{"TU_CBO", "CD_CBO", "DE_CBO", "", "CBO Não encontrado!"};
// A column may be named twice to feed two fields: DE_CBO fills both DE_CBO and PROFISSAO. The
// service and Xalpa patient lookups below use the same means.
const ArgumentosLookup kCboProfissao{"TU_CBO", "CD_CBO", "DE_CBO,DE_CBO", "DE_CBO,PROFISSAO",
                                     "Código do CBO não encontrado!"};
const ArgumentosLookup kNacionalidade{"NACIONALIDADE", "CD_NACIONALIDADE", "DESCRICAO,PAIS", "NACIONALIDADE,PAIS",
                                      "Código da nacionalidade não encontrado!", "S", true};
const ArgumentosLookup kEtnia{"ETNIAS_INDIGENAS", "CD_ETNIA", "DE_ETNIA", "", "Código da Etnia Indígena do Paciente!"};
const ArgumentosLookup kNaturalidade{"CADMUN", "CD_MUNICIPIO", "MUNICIPIO,UF", "NATURALIDADE,NATURALIDADE_UF",
                                     "Código do Município não encontrado!"};
const ArgumentosLookup kUnidadeCadastro{"CADUNI", "CD_UNIDADE", "NOMEFANTASIA", "DE_UNIDADE_CADASTRO",
                                        "Unidade não encontrada!", "I"};
const ArgumentosLookup kUnidade{"CADUNI", "CD_UNIDADE", "NOMEFANTASIA", "", "Unidade de Saúde não encontrada!"};
const ArgumentosLookup kCargo{"ESPECIALIDADES", "CD_ESPEC", "ESPECIFICACAO,CD_CBO", "",
                              "Especialidade não encontrada!"};
const ArgumentosLookup kAplicacao{"APLICACAO_MEDICACAO", "CD_APLICACAO", "DE_APLICACAO", "",
                                  "Tipo de aplicação não encontrado", "I"};
const ArgumentosLookup kAuditor{"CADMEDICO", "CD_MEDICO", "NOME", "AUDITOR", "Profissional não encontrado!", "S", true};
const ArgumentosLookup kMedicoSadt{"CADMEDICO", "CD_MEDICO", "NOME", "MEDICO_FAT_SADT", "Profissional não encontrado!",
                                   "S", true};
const ArgumentosLookup kPacienteXalpa{"CADSOCIAL", "NMATRICULA", "NOME,NOME,ATIVO", "PACIENTE,NOME,ATIVO",
                                      "Paciente não encontrado", "I", true};
const ArgumentosLookup kConvenio{
    "CONVENIOS", "CD_CONVENIO",
    "NOME,CD_TAB_PROF,CD_TAB_HOSP,CD_TAB_SADT,FLG_EXIGE_PLANO_PAC,FLG_EXIGE_CARTEIRA_PAC,FLG_EXIGE_VALIDADE_PAC,"
    "FLG_EXIGE_ADM_PAC",
    "CONVENIO,CD_TAB_PROF,CD_TAB_HOSP,CD_TAB_SADT,FLG_EXIGE_PLANO_PAC,FLG_EXIGE_CARTEIRA_PAC,FLG_EXIGE_VALIDADE_PAC,"
    "FLG_EXIGE_ADM_PAC",
    "Convênio não encontrado!", "I", true};
// The agreement's code is a number: one not given finds no plan (a quoted
// blank would fail the statement).
const ArgumentosLookup kPlano{"PLANOS", "CD_CONVENIO,CD_PLANO", "DE_PLANO", "", "Plano não encontrado!", "IS"};
const ArgumentosLookup kServico{"CADSERVICO", "CD_SERVICO", "DE_SERVICO,DE_SERVICO,DE_SERVICO", "DE_SERVICO,PROCED,DISC1",
                                "Serviço não encontrado", "I"};
const ArgumentosLookup kTipoPrestador{"TIPOPRESTADOR", "CD_TIPOPREST", "DESCRICAO", "PRESTADOR",
                                      "Tipo de Prestador não encontrado!", "I", true};
const ArgumentosLookup kTipoUnidade{"TIPOUNI", "CD_TIPOUNI", "DESCRICAO", "TIPO", "Tipo de Unidade não encontrado!", "I",
                                    true};
const ArgumentosLookup kCaraterInterna{"CARATER_INTERNA", "CD_CARATER_INTERNA", "DE_CARATER_INTERNA", "",
                                       "Caráter Internação não encontrado!"};
const ArgumentosLookup kCbor{"CBOR", "CD_CBOR", "DE_CBOR", "", "CBOR não encontrado!", "S", true};
const ArgumentosLookup kCnaer{"CNAER", "CD_CNAER", "DE_CNAER", "", "CNAER não encontrado!", "S", true};
const ArgumentosLookup kClinicaEspec{"CLINICA_ESPECIALIDADE", "CD_CLINICA_ESPEC", "DE_CLINICA_ESPEC", "",
                                     "Especialidade da Clínica não encontrada!", "S", true};
const ArgumentosLookup kEspec{"ESPECIALIDADES", "CD_ESPEC", "ESPECIFICACAO,CD_CBO", "",
                              "Código da Especialidade Inválido!", "S", true};
const ArgumentosLookup kUnidadeEstoque{"CADUNI", "CD_UNIDADE", "NOMEFANTASIA", "ESTOQUE", "Código da Unidade inválido!",
                                       "I"};
const ArgumentosLookup kUnidadeInterna{"CADUNI", "CD_UNIDADE", "NOMEFANTASIA", "INTERNA", "Código da Unidade inválido!",
                                       "I"};
// One message for the five status lookups below. They read the same table and column and differ in
// the receiving field, so that several statuses of one record do not overwrite each other's
// description.
constexpr std::string_view kStatusGuia = "Código do Status de Guia inválido!";
const ArgumentosLookup kStatusInicial{"ENCA_STATUS", "ID_ENCA_STATUS", "DE_ENCA_STATUS", "DE_STATUS_INICIAL_GUIA",
                                      kStatusGuia, "I", true};
const ArgumentosLookup kStatus{"ENCA_STATUS", "ID_ENCA_STATUS", "DE_ENCA_STATUS", "", kStatusGuia, "I", true};
const ArgumentosLookup kStatusAgendada{"ENCA_STATUS", "ID_ENCA_STATUS", "DE_ENCA_STATUS", "DE_STATUS_GUIA_AGENDADA",
                                       kStatusGuia, "I", true};
const ArgumentosLookup kStatusAgendExc{"ENCA_STATUS", "ID_ENCA_STATUS", "DE_ENCA_STATUS", "DE_STATUS_AGENDA_EXCLUIDA",
                                       kStatusGuia, "I", true};
const ArgumentosLookup kStatusResultado{"ENCA_STATUS", "ID_ENCA_STATUS", "DE_ENCA_STATUS", "DE_ENCA_STATUS_RESULTADO",
                                        kStatusGuia, "I", true};
const ArgumentosLookup kVacina{"PNI_VACINA", "CD_VACINA", "DE_VACINA,SG_VACINA", "DE_PNI_VACINA,SG_VACINA",
                               "Vacina (PNI-ESUS) não encontrado!", "I"};
const ArgumentosLookup kFabricante{"PNI_FABRICANTE", "CD_FABRICANTE", "DE_FABRICANTE", "", "Fabricante não encontrado!",
                                   "I", true};
const ArgumentosLookup kMedicamento{"CADEST_OUTROS", "CD_MEDICAMENTO", "DISC1,UNID1,CD_APLICACAO", "",
                                    "Código do medicamento não encontrado!", "I"};
const ArgumentosLookup kComunidade{"COMUNIDADE_TRAD", "CD_COMUNIT", "DE_COMUNIT", "",
                                   "Código de Comunidade Tradicional do Paciente!", "I", true};

}  // namespace

// Writes a handler whose whole body is the field lookup with the given argument set. A code that
// needs any further check must be written out by hand, as the handlers after the #undef are.
#define TOLV_LOOKUP(handler, args) \
    void TChange_principal::handler(Tdm& dm, Field& Sender) { dm.ValidaCampoLookup(args, Sender); }

TOLV_LOOKUP(CD_CBO_PROFISSAO_OnChange, kCboProfissao)
TOLV_LOOKUP(CD_NACIONALIDADE_OnChange, kNacionalidade)
TOLV_LOOKUP(CD_ETNIA_OnChange, kEtnia)
TOLV_LOOKUP(MUNNASCTO_OnChange, kNaturalidade)
TOLV_LOOKUP(CD_UNIDADE_CADASTRO_OnChange, kUnidadeCadastro)
TOLV_LOOKUP(CD_UNIDADE_OnChange, kUnidade)
TOLV_LOOKUP(CD_LOGRADOURO_OnChange, tolv::TChange_principal::CD_LOGRADOURO)
TOLV_LOOKUP(CARGO_OnChange, kCargo)
TOLV_LOOKUP(CD_APLICACAO_MOnChange, kAplicacao)
TOLV_LOOKUP(CD_AUDITOR_OnChange, kAuditor)
TOLV_LOOKUP(CD_MEDICO_SADT_OnChange, kMedicoSadt)
TOLV_LOOKUP(NMATRICULA_Xalpa_OnChange, kPacienteXalpa)
TOLV_LOOKUP(CD_CONVENIO_OnChange, kConvenio)
TOLV_LOOKUP(CD_PLANO_OnChange, kPlano)
TOLV_LOOKUP(CD_SERVICO_MOnChange, kServico)
TOLV_LOOKUP(CD_TIPOPREST_OnChange, kTipoPrestador)
TOLV_LOOKUP(CD_TIPOUNI_OnChange, kTipoUnidade)
TOLV_LOOKUP(CD_CARATER_INTERNA_OnChange, kCaraterInterna)
TOLV_LOOKUP(CD_CBOR_OnChange, kCbor)
TOLV_LOOKUP(CD_CNAER_OnChange, kCnaer)
TOLV_LOOKUP(CD_CLINICA_ESPEC_OnChange, kClinicaEspec)
TOLV_LOOKUP(CD_ESPEC_OnChange, kEspec)
TOLV_LOOKUP(CD_UNIDADE_ESTOQUE_OnChange, kUnidadeEstoque)
TOLV_LOOKUP(CD_UNIDADE_INTERNA_OnChange, kUnidadeInterna)
TOLV_LOOKUP(ID_ENCA_STATUS_INICIAL_OnChange, kStatusInicial)
TOLV_LOOKUP(ID_ENCA_STATUS_OnChange, kStatus)
TOLV_LOOKUP(ID_STATUS_GUIA_AGENDADA_OnChange, kStatusAgendada)
TOLV_LOOKUP(ID_STATUS_GUIA_AGEND_EXC_OnChange, kStatusAgendExc)
TOLV_LOOKUP(ID_STATUS_GUIA_RESULTADO_OnChange, kStatusResultado)
TOLV_LOOKUP(CD_PNI_VACINA_OnChange, kVacina)
TOLV_LOOKUP(CD_FABRICANTE_OnChange, kFabricante)
TOLV_LOOKUP(CD_COMUNIT_OnChange, kComunidade)

#undef TOLV_LOOKUP

void TChange_principal::CD_CBO_OnChange(Tdm& dm, Field& Sender) {
    // Waits for a complete code: a text of 4 characters is ignored without a message, one of 6 is
    // looked up.
    if (Sender.Name() != "CD_CBO" || Sender.AsString().size() < 6) return;
    dm.ValidaCampoLookup(kCbo, Sender);
}

void TChange_principal::CD_MEDICAMENTO_PACUSO_OnChange(TdmSaude& s, Field& Sender) {
    // Leaving here on null also protects the stock item: emptying the medicine must not clear
    // CADPRO.
    if (Sender.IsNull()) return;
    // A medicine and a stock item exclude each other.
    if (s.cdsPacUso->Active())
        if (Field* f = s.cdsPacUso->FindField("CADPRO")) f->Clear();
    s.dm.ValidaCampoLookup(kMedicamento, Sender);
}

// Reads CEP and CD_MUNICIPIO from the dataset by name instead of using Sender, so the check works
// the same whichever of the record's fields triggered it. An absent, null or blank postcode passes
// unchecked.
void TChange_principal::CEP_OnChange(Tdm& dm, Field& Sender) {
    ClientDataSet& ds = Sender.DataSet();
    Field* cep = ds.FindField("CEP");
    if (!cep || cep->IsNull()) return;
    const std::string texto = cep->AsString();
    if (texto.find_first_not_of(" \t") == std::string::npos) return;
    // The postcode is checked on its own before it is matched with the municipality. The field is
    // cleared before Abort ends the operation, so the refused value does not stay in the record.
    if (!dm.Validar_CEP(texto)) {
        Mostra(dm, "O CEP informado é inválido ! \r\rA operação será cancelada!", kErro);
        cep->Clear();
        fw::data::Abort();
    }
    Field* municipio = ds.FindField("CD_MUNICIPIO");
    // A missing municipality goes into the check as empty text, which leaves the verdict on that
    // case to Validar_CEP_Municipio.
    const std::string ibge = municipio && !municipio->IsNull() ? municipio->AsString() : std::string();
    if (!dm.Validar_CEP_Municipio(texto, ibge)) {
        Mostra(dm, "O Município é incompatível com CEP informado ! \r\rA operação será cancelada!", kErro);
        // Here the municipality is cleared and the postcode kept, since the postcode has already
        // passed its own check.
        if (municipio) municipio->Clear();
        fw::data::Abort();
    }
}

void TChange_principal::CD_TURNO_OnChange(Tdm&, Field&) {}

}  // namespace tolv::saude
