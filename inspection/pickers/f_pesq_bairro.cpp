/*
 * Sets up the shared address picker for districts and adds an order that follows the chosen field.
 * The base class builds the window, the statement and the paging from the description passed to
 * its constructor, and asks Ordem() for the sort column at each search. Changing the field updates
 * that column and re-sorts the rows already found. "Novo" goes through AbreCadastro, whose result
 * tells the base whether to search again.
 */
#include "inspection/pickers/f_pesq_bairro.h"

#include "common/cadastro_novo.h"
#include "common/mensagens.h"
#include "common/modulos_sessao.h"
#include "inspection/registries/f_bairros.h"

namespace tolv {

using namespace fw::web;

TfrmPesq_Bairro::TfrmPesq_Bairro(Session& s)
    : TfrmPesqEndereco(s, {.nome = "frmPesq_Bairro",
                           .caption = "Localizando Bairros",
                           .tela = "PESQ_BAIRRO",
                           .campos = {{"Descrição", "B.DESCRICAO"}, {"Município", "M.MUNICIPIO"}},
                           .colunas = {{.field = "CD_BAIRRO", .title = "Código", .width = 70},
                                       {.field = "DESCRICAO", .title = "Descrição", .width = 300},
                                       {.field = "MUNICIPIO", .title = "Município", .width = 220},
                                       {.field = "UF", .title = "UF", .width = 40}},
                           .sql_base = "SELECT B.*, M.MUNICIPIO, M.UF FROM REGIAO B LEFT JOIN CADMUN M ON "
                                       "M.CD_MUNICIPIO = B.CD_MUNICIPIO ",
                           .chave = "CD_BAIRRO"}) {
    btnNovo->SetVisible(false);  // callers that may add a district show it
    // The base has already connected LimitaCaixa to this event; this handler is added to it, not
    // put in its place.
    cmbCampo->OnChange.Connect(this, &TfrmPesq_Bairro::cmbCampoChange);
}

void TfrmPesq_Bairro::cmbCampoChange() {
    // The field chosen is the order of what is listed and of the searches after it.
    m_ordem = cmbCampo->ItemIndex() == 1 ? "MUNICIPIO" : "DESCRICAO";
    // Sorting takes the result's column name, MUNICIPIO, whereas the search condition uses the
    // qualified M.MUNICIPIO.
    OrdenaLista(m_ordem, true);
    edConteudo->SetEditMask("");
    edConteudo->SetText("");
}

// The registry is one form per session, so one already on screen cannot be reused for a new record
// here; false keeps the base from searching again.
bool TfrmPesq_Bairro::AbreCadastro() {
    TfrmBairros& cadastro = frmBairros(GetSession());
    if (cadastro.Showing()) {
        MostraMensagem("O Cadastro de Bairros já está aberto. Feche-o e tente novamente!", icInformacao);
        return false;
    }
    AbreCadastroNovo(cadastro);
    return true;
}

TfrmPesq_Bairro& frmPesq_Bairro(Session& s) { return s.FormInstance<TfrmPesq_Bairro>(); }
TfrmPesq_Bairro& frmPesq_Bairro() { return frmPesq_Bairro(SessaoAtual()); }

}  // namespace tolv
