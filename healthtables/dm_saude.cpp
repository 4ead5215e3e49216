/*
 * Serves the other health modules on top of the session's main data module: it logs waiting-room
 * calls, checks entries before they are recorded, reads user rights and keeps a grid's layout. The
 * constructor registers the tables first, because the field handlers are then hung on the dataset
 * pointers that step sets. The checks send table-class queries through the shared working datasets
 * dm.cdsGet_Values and dm.cdsGet_Data and judge the packet that comes back. A refusal is returned
 * as false and also shown when dm.MostraMensagem is set. Grid layouts work as a pair of calls: the
 * load keeps a module that the save takes away.
 */
#include "healthtables/dm_saude.h"

#include <spdlog/spdlog.h>

#include <optional>

#include "common/text_helpers.h"
#include "core/classes_usuario.h"
#include "core/consulta_runner.h"
#include "core/salvar_dados.h"
#include "framework/data/firebird/error_text.h"
#include "framework/util/text.h"
#include "healthtables/classes_cidadao.h"
#include "healthtables/classes_estoque.h"
#include "healthtables/classes_faturamento.h"
#include "healthtables/classes_formularios.h"
#include "healthtables/classes_profissional.h"

namespace tolv {

using fw::data::ClientDataSet;
using fw::data::DataPacket;
using fw::data::Field;
using fw::data::Params;
using fw::data::UpdateKind;
using fw::data::Value;

namespace {

// Goes to dm.MostraMensagem as its second argument, so the numbers must stay in step with what
// that callback expects.
enum Icone { icAlerta = 0, icErro = 1, icInformacao = 2 };

//! Column `nome` of row `linha`; null when the packet lacks either.
Value Coluna(const DataPacket& p, size_t linha, std::string_view nome) {
    // Only the packet's name is put in capitals, so `nome` must already be in capitals: "ATIVO"
    // finds a column called "Ativo", but "Ativo" finds nothing.
    for (size_t i = 0; i < p.fields.size(); ++i)
        if (fw::util::AsciiUpper(p.fields[i].name) == nome && linha < p.rows.size()) return p.rows[linha][i];
    return Value();
}

// Null and empty text come out alike, so a comparison such as == "F" simply fails for a missing
// row or column.
std::string Texto(const Value& v) { return v.IsNull() ? std::string() : v.AsString(); }

// Null and text that does not convert both read as 0. A caller that must tell null from 0 tests
// IsNull first, as the age limits do.
int64_t Inteiro(const Value& v) {
    if (v.IsNull()) return 0;
    try {
        return v.AsInteger();
    } catch (const std::exception&) {
        return 0;
    }
}

}  // namespace

TdmSaude::TdmSaude(Tdm& dm_) : dm(dm_) {
    // Must run first: the dataset pointers have no initial value until it assigns them, and
    // PreparaCampos dereferences them.
    AdicionaTabelas();
    RegrasDosDados();
    PreparaCampos();
}

// ---- Services ---------------------------------------------------------------------------

void TdmSaude::Atualiza_Historico_Chamadas(int Unidade, int Ficha, std::string_view Senha, std::string_view Origem,
                                           std::string_view Chamou, std::string_view Mensagem) {
    GravaChamada(Unidade, Ficha, Senha, Origem, Chamou, Mensagem);
}

void TdmSaude::Atualiza_Historico_Chamadas(int Unidade, int Ficha, std::string_view Senha, std::string_view Origem,
                                           std::string_view Chamou) {
    // nullopt, not empty text, marks the call without a message. An empty message given to the
    // other overload still counts as one and sets FLG_CHAMOU and MENSAGEM.
    GravaChamada(Unidade, Ficha, Senha, Origem, Chamou, std::nullopt);
}

void TdmSaude::GravaChamada(int Unidade, int Ficha, std::string_view Senha, std::string_view Origem,
                            std::string_view Chamou, std::optional<std::string_view> Mensagem) {
    dm.cdsGet_Data->Close();
    dm.cdsGet_Data->Params().Clear();
    // The result of this query is handed to cdsChamadas, which gives it the fields that Append and
    // the assignments below need.
    dm.cdsGet_Data->SetCommandText(Classe<TChamadas>().Get_SQL(TipoBanco, 1));
    cdsChamadas->Close();
    dm.cdsGet_Data->OpenSetDataTo(*cdsChamadas);
    // Ties the dataset to its provider for the save; that provider's insert rule replaces the key
    // with a number from the CHAMADAS counter.
    cdsChamadas->SetProviderName(dspChamadas->Name());
    cdsChamadas->Append();  // OnNewRecord: CD_CHAMADA 0
    cdsChamadas->FieldByName("CD_UNIDADE").SetAsInteger(Unidade);
    cdsChamadas->FieldByName("NFICHA").SetAsInteger(Ficha);
    // "A042" is stored as "042". A text without digits becomes null, not an empty string.
    const std::string senha = SoNumeros(Senha);
    if (senha.empty())
        cdsChamadas->FieldByName("SENHA").Clear();
    else
        cdsChamadas->FieldByName("SENHA").SetAsString(senha);
    // One reading of the clock feeds both columns, so date and time cannot fall on different sides
    // of midnight.
    const auto agora = fw::data::Timestamp::Now();
    cdsChamadas->FieldByName("DT_CHAMADA").SetAsDate(agora.date);
    cdsChamadas->FieldByName("HR_CHAMADA").SetValue(Value(agora.time));
    cdsChamadas->FieldByName("FLG_ORIGEM").SetAsString(Origem);
    // The argument `Chamou` lands in FLG_MOSTROU. FLG_CHAMOU is a separate column, written below
    // when there is a message.
    cdsChamadas->FieldByName("FLG_MOSTROU").SetAsString(Chamou);
    if (Mensagem) {
        cdsChamadas->FieldByName("FLG_CHAMOU").SetAsString("N");
        cdsChamadas->FieldByName("MENSAGEM").SetAsString(*Mensagem);
    }
    cdsChamadas->Post();
    SalvarDados(dm, {cdsChamadas});
    cdsChamadas->Close();
}

bool TdmSaude::Verifica_Competencia_Fechada(std::string_view Unidade, std::string_view Data) {
    fw::data::Date data;
    // A date that does not read as one is left for the database to convert (and refuse).
    const Value valor = fw::data::TryParseDate(Data, data) ? Value(data) : Value(std::string(Data));
    const DataPacket p = Consulta(*dm.cdsGet_Values, Classe<TFatura_bpa_tu>().Get_SQL(TipoBanco, 3),
                                  {{"CD_UNIDADE", Value(Trim(Unidade))}, {"DATA", valor}});
    // The presence of a row is the whole answer; its contents are not read.
    return !p.rows.empty();
}

// The unit is trimmed before it is bound, while professional and specialty are bound exactly as
// given.
bool TdmSaude::Validar_Lotacao(std::string_view Unidade, std::string_view Medico, std::string_view Especialidade) {
    if (Trim(Medico).empty()) return true;
    const DataPacket p = Consulta(*dm.cdsGet_Values, Classe<TUnidade_prof_espec>().Get_SQL(TipoBanco, 6),
                                  {{"CD_UNIDADE", Value(Trim(Unidade))},
                                   {"CD_MEDICO", Value(std::string(Medico))},
                                   {"CD_ESPEC", Value(std::string(Especialidade))}});
    if (!p.rows.empty()) return true;
    // Without a callback the refusal is silent, but the result is still false.
    if (dm.MostraMensagem)
        dm.MostraMensagem("Profissional não está habilitado para esta ESPECIALIDADE! \r\rA operação será cancelada!",
                          icErro);
    return false;
}

bool TdmSaude::Validar_Paciente_Ativo(std::string_view Matricula) {
    const std::string matricula = Trim(Matricula);
    if (matricula.empty()) return true;
    // Bound, not pasted: the number comes from outside.
    const DataPacket p = Consulta(*dm.cdsGet_Values, "SELECT ATIVO, OBITO FROM CADSOCIAL WHERE NMATRICULA= :NMATRICULA",
                                  {{"NMATRICULA", Value(matricula)}});
    // A flag instead of an early return, so that a patient who is both inactive and deceased gets
    // both alerts. A null column matches neither test.
    bool ok = true;
    if (Texto(Coluna(p, 0, "ATIVO")) == "F") {
        if (dm.MostraMensagem) dm.MostraMensagem("Paciente INATIVO! A operação será cancelada!", icAlerta);
        ok = false;
    }
    if (Texto(Coluna(p, 0, "OBITO")) == "T") {
        if (dm.MostraMensagem) dm.MostraMensagem("Paciente FALECIDO! A operação será cancelada!", icAlerta);
        ok = false;
    }
    return ok;
}

bool TdmSaude::Validar_Procedimento(std::string_view Cbo, std::string_view Procedimento, std::string_view Idade,
                                    std::string_view Sexo, std::string_view Cns_Profissional, std::string_view Cid,
                                    std::string_view Carater_Atend, std::string_view Matricula) {
    const auto& proc = Classe<TCadproced>();
    const Params porProcedimento{{"CD_PROCED", Value(std::string(Procedimento))}};
    // Returns false itself, so each rule can end the check with a single return and the first
    // failing rule is the one shown.
    auto recusa = [this](const char* texto) {
        if (dm.MostraMensagem) dm.MostraMensagem(texto, icInformacao);
        return false;
    };

    // 1. Active.
    const DataPacket ativo = Consulta(*dm.cdsGet_Values, proc.Get_SQL(TipoBanco, 8), porProcedimento);
    // Only "N" refuses here. A procedure without a row gives empty text, passes this rule and goes
    // on to the later ones.
    if (fw::util::AsciiUpper(Texto(Coluna(ativo, 0, "ATIVO"))) == "N") return recusa("Este procedimento está inativo!");

    // 2. A blank age counts as 0; an age that is not a number likewise.
    int64_t idade = 0;
    if (!Trim(Idade).empty()) {
        try {
            // stoll reads leading digits, so "12 anos" gives 12, while "abc" or a number too large
            // throws and gives 0.
            idade = std::stoll(Trim(Idade));
        } catch (const std::exception&) {
            idade = 0;
        }
    }

    // 3. Provider type of the current unit.
    const DataPacket tipos = Consulta(*dm.cdsGet_Values, proc.Get_SQL(TipoBanco, 14), porProcedimento);
    // The rule applies when the first row names a provider type; no rows, or a null in the first,
    // means no restriction.
    if (!tipos.rows.empty() && !Coluna(tipos, 0, "CD_TIPOPREST").IsNull()) {
        std::string tipoUnidade;
        // If the current unit's dataset is closed or lacks the column, the type stays empty,
        // matches no row, and a procedure restricted by type is refused.
        if (dm.cdsUA()->Active() && dm.cdsUA()->FindField("CD_TIPOPREST"))
            tipoUnidade = dm.cdsUA()->FieldByName("CD_TIPOPREST").AsString();
        bool achou = false;
        for (size_t i = 0; i < tipos.rows.size() && !achou; ++i)
            achou = !tipoUnidade.empty() && Texto(Coluna(tipos, i, "CD_TIPOPREST")) == tipoUnidade;
        if (!achou)
            return recusa(
                "Procedimento não é compatível com o tipo de prestador definido no cadastro da Unidade de Saúde!");
    }

    // 4. Modality of the entry.
    const DataPacket modalidade = Consulta(*dm.cdsGet_Values, proc.Get_SQL(TipoBanco, 10), porProcedimento);
    // Besides being a rule of its own, this guarantees the rows that the age, sex and register
    // rules read below.
    if (modalidade.rows.empty()) return recusa("Procedimento não é compatível com a modalidade do lançamento!");

    // 5. Age limits.
    if (Texto(Coluna(modalidade, 0, "VALIDA_IDADE")) == "S") {
        const Value minimo = Coluna(modalidade, 0, "IDADE_MIN");
        const Value maximo = Coluna(modalidade, 0, "IDADE_MAX");
        // Both limits are inclusive and a null one is open: with 12 and 49, ages 12 and 49 pass
        // and 50 is refused; with 12 and null, 50 passes.
        if ((!minimo.IsNull() && idade < Inteiro(minimo)) || (!maximo.IsNull() && idade > Inteiro(maximo)))
            return recusa("Procedimento não é compatível com a idade do paciente!");
    }

    // 6. Sex.
    const std::string sexo = Texto(Coluna(modalidade, 0, "SEXO"));
    if (!Trim(sexo).empty() && sexo != "NAO SE APLICA") {
        // The test below looks for the patient's sex inside this text: "F" is found in "M/F/A",
        // "M" is not found in "F". An empty sex is refused apart, because find would report empty
        // text as present.
        const std::string permitido = (sexo == "F/M" || sexo == "M/F" || sexo == "A") ? "M/F/A" : sexo;
        if (Sexo.empty() || permitido.find(Sexo) == std::string::npos)
            return recusa("Procedimento não é compatível com o sexo do paciente!");
    }

    // 7. Individual register ("02"): professional, character, patient and diagnosis.
    for (size_t linha = 0; linha < modalidade.rows.size(); ++linha) {
        // Rows of other registers ask for nothing here, so a procedure without an "02" row skips
        // these requirements.
        if (Texto(Coluna(modalidade, linha, "CD_REGISTRO")) != "02") continue;
        if (Trim(Cns_Profissional).empty()) return recusa("CNS do profissional é obrigatório para este procedimento");
        if (Trim(Carater_Atend).empty()) return recusa("Caráter de atendimento é obrigatório para este procedimento");
        if (Trim(Matricula).empty()) return recusa("Informar o paciente é obrigatório para este procedimento");
        const DataPacket cids = Consulta(*dm.cdsGet_Values, proc.Get_SQL(TipoBanco, 5), porProcedimento);
        // A diagnosis is demanded only when the procedure lists some. It must then equal one of
        // them exactly, as the given text is not trimmed for the comparison.
        if (!cids.rows.empty() && !Coluna(cids, 0, "CD_CID").IsNull()) {
            if (Trim(Cid).empty()) return recusa("O CID é obrigatório para este procedimento");
            bool achou = false;
            for (size_t i = 0; i < cids.rows.size() && !achou; ++i) achou = Texto(Coluna(cids, i, "CD_CID")) == Cid;
            if (!achou) return recusa("Procedimento não é compatível com o CID informado!");
        }
    }

    // 8. Occupation: when the procedure names the occupations that may
    // perform it, the entry's must be one of them.
    const DataPacket cbos = Consulta(*dm.cdsGet_Values, "SELECT CD_CBO FROM PCBO WHERE CD_PROCED = :CD_PROCED",
                                     porProcedimento);
    // No rows, or a null first one, leaves the procedure open to every occupation.
    if (!cbos.rows.empty() && !Coluna(cbos, 0, "CD_CBO").IsNull()) {
        bool achou = false;
        for (size_t i = 0; i < cbos.rows.size() && !achou; ++i) achou = Texto(Coluna(cbos, i, "CD_CBO")) == Cbo;
        if (!achou) return recusa("Procedimento não é compatível com o CBO da Especialidade do Lançamento!");
    }
    return true;
}

void TdmSaude::CarregaConfigGrid(fw::web::Form& Formulario, fw::web::DBGrid& Grid_Org, std::string_view Tela) {
    try {
        // Replaces a module still held from an earlier load, whose layout is then not saved.
        _dm_FuncUniDBGrid = std::make_unique<TdmFuncoesGrid>(dm);
        _dm_FuncUniDBGrid->NomeFormulario = Formulario.Name();
        _dm_FuncUniDBGrid->DBGrid = &Grid_Org;
        // Set before the layout is loaded, so SalvaConfigGrid can look the grid up even when
        // CarregaDBGrid throws.
        m_sessao_grid = &Formulario.GetSession();
        m_id_grid = Grid_Org.Id();
        _dm_FuncUniDBGrid->Tela_Grid = std::string(Tela);
        _dm_FuncUniDBGrid->CarregaDBGrid();
    } catch (const std::exception& e) {
        spdlog::warn("Layout da grade não carregado: {}", fw::data::fb::ErrorText(e));
    }
}

void TdmSaude::SalvaConfigGrid() {
    if (!_dm_FuncUniDBGrid) return;
    // The module goes in any case; a second save finds none.
    const std::unique_ptr<TdmFuncoesGrid> modulo = std::move(_dm_FuncUniDBGrid);
    // The module holds a bare pointer to the grid. Looking the number up in the session shows
    // whether the grid still exists without touching that pointer.
    if (!m_sessao_grid->FindById(m_id_grid)) return;  // the form went with its grid
    modulo->SalvarColunasDBGRID();
}

bool TdmSaude::VerificaPermissaoBotao(std::string_view vOpcao, int vUsuario_Codigo, std::string_view vTipo) {
    // The answer for a user without restrictions. "BLQ" reports the presence of a row, and such a
    // user has none to report, so it alone gives false.
    const bool livre = vTipo != "BLQ";
    if (vUsuario_Codigo == 0) return livre;
    // The module's code is the one its name holds.
    const std::string nome = fw::util::AsciiUpper(dm.uMM.KVB_MODULO);
    // Any name that contains "TOLV" is looked up as plain "TOLV"; other names are used whole, in
    // capitals.
    const std::string modulo = nome.find("TOLV") != std::string::npos ? "TOLV" : nome;
    Params doUsuario;
    doUsuario.Set("CODIGO", Value(int64_t{vUsuario_Codigo}));
    doUsuario.Set("MODULO", Value(modulo));
    const DataPacket regras = Consulta(*dm.cdsGet_Data, Classe<TUsuario>().Get_SQL(TipoBanco, 22), doUsuario);
    if (regras.rows.empty() || Inteiro(Coluna(regras, 0, "PERMISSOES")) == 0) return livre;
    Params daOpcao;
    daOpcao.Set("CODIGO", Value(int64_t{vUsuario_Codigo}));
    daOpcao.Set("OPCAO", Value(std::string(vOpcao)));
    const DataPacket linha = Consulta(*dm.cdsGet_Values, Classe<TPermissao>().Get_SQL(TipoBanco, 5), daOpcao);
    // These two kinds are compared as given and must come in capitals. Other kinds are raised to
    // capitals below, so "inc" reads column INC; a kind that is no column reads as null and is
    // denied.
    if (vTipo == "VIS" || vTipo == "BLQ") return !linha.rows.empty();
    // The kind names a column of the row; it is read, never put in a statement.
    return !linha.rows.empty() && Texto(Coluna(linha, 0, fw::util::AsciiUpper(vTipo))) == "S";
}

}  // namespace tolv
