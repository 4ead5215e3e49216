/*
 * Searches service/classification pairs, either in the whole table or among those enabled for the
 * current unit. The chHabilitados box decides which: ComandoPesquisa reads it to choose the base
 * statement, and the text, service and procedure conditions are then added to either one.
 * UniFormShow restores the box from the user's preferences and, when there is a current unit,
 * searches at once; UniFormClose stores the box again. The SQL is built in two strings, joins in
 * one and conditions in the other, which are put together only at the end.
 */
#include "inspection/pickers/f_pesq_servico_classificacao.h"

#include <spdlog/spdlog.h>

#include "common/modulos_sessao.h"
#include "common/preferencias_sessao.h"
#include "common/sql_helpers.h"
#include "common/text_helpers.h"
#include "common/texto_pesquisa.h"
#include "common/valida_campo_lookup.h"
#include "core/classe_base.h"
#include "core/classes_registro.h"
#include "core/dm_principal.h"
#include "framework/data/firebird/error_text.h"

namespace tolv {

using namespace fw::web;

namespace {

// Names the screen both to the base class and to this form's own preference calls, so the box is
// read back from where it was written.
constexpr const char* kTela = "PESQ_SERVICO_CLASSIFICACAO";
constexpr const char* kHabilitados = "HABILITADOS";

}  // namespace

TfrmPesq_Servico_Classificacao::TfrmPesq_Servico_Classificacao(Session& s)
    : TfrmPesqEndereco(s, {.nome = "frmPesq_Servico_Classificacao",
                           .caption = "Localizando Serviço/Classificação",
                           .tela = kTela,
                           .campos = {{"Serviço", "S.DE_SERVICO"}, {"Classificação", "DE_CLASS"}},
                           .colunas = {{.field = "CD_SERVICO", .title = "Serviço", .width = 70},
                                       {.field = "DE_SERVICO", .title = "Descrição", .width = 240},
                                       {.field = "CD_CLASS", .title = "Classificação", .width = 90},
                                       {.field = "DE_CLASS", .title = "Descrição", .width = 240}},
                           .sql_base = Classe<TTu_serv_class>().Get_SQL(TipoBanco, 0),
                           .chave = "CD_SERVICO"}) {
    btnNovo->SetVisible(false);
    dbgLista->SetPageSize(13);
    pnAdicional = Add<GroupBox>("Filtro Adicional ");
    pnAdicional->SetName("pnAdicional");
    pnAdicional->SetAlign(Align::Top);
    pnAdicional->SetHeight(46);
    chHabilitados = pnAdicional->Add<CheckBox>(" Mostrar apenas os Serviços Habilitados para esta Unidade");
    chHabilitados->SetName("chHabilitados");
    chHabilitados->SetBounds(10, 18, 420, 20);
    // After the preferences of the field and the option are set.
    OnShow.Connect(this, &TfrmPesq_Servico_Classificacao::UniFormShow);
    OnClose.Connect(this, &TfrmPesq_Servico_Classificacao::UniFormClose);
}

// Four cases give 0: the unit dataset is closed, it is empty, it lacks the column, or the code is
// null. Callers can thus test one number instead of the dataset's state.
int64_t TfrmPesq_Servico_Classificacao::Unidade() const {
    const fw::data::ClientDataSet& ua = *dm(GetSession()).cdsUA();
    if (!ua.Active() || ua.IsEmpty()) return 0;
    const fw::data::Field* f = ua.FindField("CD_UNIDADE");
    return f && !f->Value().IsNull() ? f->Value().AsInteger() : 0;
}

std::string TfrmPesq_Servico_Classificacao::ComandoPesquisa(fw::data::Params& params) const {
    params = {};
    const bool habilitados = chHabilitados->Checked();
    // Starts with the enabled pairs and is replaced below when the box is clear. The conditions on
    // SC are written for both statements, so each must keep that alias for its main table.
    std::string sql = Classe<TCaduni_serv_class>().Get_SQL(TipoBanco, 0);
    std::string onde;
    if (habilitados) {
        onde = vServico.empty() ? " WHERE SC.CD_UNIDADE = :CD_UNIDADE "
                                : " WHERE SC.CD_UNIDADE = :CD_UNIDADE AND SC.CD_SERVICO = :CD_SERVICO ";
        params.Set("CD_UNIDADE", fw::data::Value(Unidade()));
    } else {
        sql = Classe<TTu_serv_class>().Get_SQL(TipoBanco, 0);
        if (!vServico.empty()) onde = " WHERE SC.CD_SERVICO = :CD_SERVICO ";
    }
    // Set once for both branches, since each names :CD_SERVICO exactly when vServico is filled.
    if (!vServico.empty()) params.Set("CD_SERVICO", vServico);
    const std::string texto = Utf8Upper(Trim(edConteudo->Text()));
    if (!texto.empty()) {
        // The text searches the description of the field chosen, bound and matched literally.
        const std::string coluna =
            cmbCampo->ItemIndex() == 1 ? (habilitados ? "C.DE_CLASS" : "SC.DE_CLASS") : "S.DE_SERVICO";
        params.Set("CONTEUDO", PadraoPesquisa(texto, cmbOpcao->ItemIndex() == 1, true, edConteudo->MaxLength()));
        // RetornaWhereAnd gets the conditions so far and supplies the joining word, because
        // without a unit or a service this may be the first one.
        onde += RetornaWhereAnd(onde) + " " + coluna + " LIKE :CONTEUDO ESCAPE '\\' ";
    }
    if (!Trim(vProcedimento).empty()) {
        // The join goes into sql and its condition into onde, since a JOIN may not follow the
        // WHERE. Testing PS.CD_PROCED there also rejects the pairs the left join found no link
        // for, as their PS columns are null.
        sql += "LEFT JOIN PSRV PS ON PS.CD_SERVICO=SC.CD_SERVICO AND PS.CD_CLASS=SC.CD_CLASS ";
        onde += RetornaWhereAnd(onde) + " PS.CD_PROCED = :CD_PROCED";
        params.Set("CD_PROCED", Trim(vProcedimento));
    }
    // The order is fixed here because Ordem returns an empty string for this picker.
    return sql + onde + " ORDER BY SC.CD_SERVICO, SC.CD_CLASS ";
}

// Unreadable preferences are only logged and the box keeps its state, so the picker still opens.
// SessionEnded is the exception: it is passed on ahead of the general handler, which would
// otherwise swallow it.
void TfrmPesq_Servico_Classificacao::UniFormShow() {
    try {
        TPreferencias& pref = Preferencias(GetSession());
        pref.CarregaPreferencias(TextoParaInteiro(dm(GetSession()).uMM.US_CODIGO), kTela);
        // With nothing stored the filter starts off. Fire::No sets the box without its change
        // event.
        chHabilitados->SetChecked(pref.GetPreferencia(kHabilitados, "FALSE") == "TRUE", Fire::No);
        pref.FechaPreferencias();
    } catch (const fw::web::SessionEnded&) {
        throw;
    } catch (const std::exception& e) {
        spdlog::warn("Preferências de {} não lidas: {}", kTela, fw::data::fb::ErrorText(e));
    }
    const fw::data::ClientDataSet& ua = *dm(GetSession()).cdsUA();
    if (Unidade() != 0) {
        pnAdicional->SetVisible(true);
        // Searches with the box as just restored, so this must come after the preferences are
        // read.
        btnPesquisaClick();
        if (cdsPesquisa->IsEmpty()) {
            // Nothing enabled for this unit: the whole table, once searched again.
            chHabilitados->SetChecked(false, Fire::No);
            edConteudo->SetFocus();
        }
        return;
    }
    // Without a unit the filter would compare CD_UNIDADE with 0, so it is hidden and also cleared,
    // as ComandoPesquisa reads the box even when it can't be seen.
    pnAdicional->SetVisible(false);
    chHabilitados->SetChecked(false, Fire::No);
    edConteudo->SetFocus();
    // Here the opening search runs only for a caller that set Tag to 1, and only with the unit
    // dataset open.
    if (ua.Active() && Tag() == 1) btnPesquisaClick();
}

void TfrmPesq_Servico_Classificacao::UniFormClose(CloseAction&) {
    try {
        const int usuario = TextoParaInteiro(dm(GetSession()).uMM.US_CODIGO);
        TPreferencias& pref = Preferencias(GetSession());
        pref.CarregaPreferencias(usuario, kTela);
        // Stores the box as it stands at closing, including when UniFormShow cleared it. The key
        // and screen are the ones UniFormShow reads.
        pref.SetPreferencia(kHabilitados, BoolParaTexto(chHabilitados->Checked()), kTela, usuario);
        pref.GravaPreferencias();
    } catch (const std::exception& e) {
        // A failed save is logged and goes no further, so the form can still close.
        spdlog::warn("Preferências de {} não gravadas: {}", kTela, fw::data::fb::ErrorText(e));
    }
}

TfrmPesq_Servico_Classificacao& frmPesq_Servico_Classificacao(Session& s) {
    return s.FormInstance<TfrmPesq_Servico_Classificacao>();
}
TfrmPesq_Servico_Classificacao& frmPesq_Servico_Classificacao() {
    return frmPesq_Servico_Classificacao(SessaoAtual());
}

}  // namespace tolv
