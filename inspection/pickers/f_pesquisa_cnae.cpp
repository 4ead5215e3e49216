/*
 * Sets up the economic activity search on top of TfrmPesqEndereco and adds a read-only panel that
 * shows more of the current row. The search itself is the inherited one, fed by the descriptor
 * given to the constructor. The panel's controls are bound to the same data source as the result,
 * so they follow the selected row without any code here. The destructor has to undo that binding.
 */
#include "inspection/pickers/f_pesquisa_cnae.h"

#include "common/modulos_sessao.h"
#include "framework/data/field.h"

namespace tolv {

using namespace fw::web;

// The statement takes every column although the list shows two: the details panel reads CN_ORIENT,
// CN_COMPLE and CN_LICFSN from the same result.
TfrmPesq_CNAE::TfrmPesq_CNAE(Session& s)
    : TfrmPesqEndereco(s, {.nome = "frmPesq_CNAE",
                           .caption = " .: Pesquisa Atividade Econômica (CNAE)",
                           .tela = "PESQ_CNAE",
                           .campos = {{"Descrição", "UPPER(CN_DESCRI)"}},
                           .colunas = {{.field = "CN_CODIGO", .title = "Código", .width = 90},
                                       {.field = "CN_DESCRI", .title = "Descrição", .width = 560}},
                           .sql_base = "SELECT * FROM ZQ_TBCNAE ",
                           .chave = "CN_CODIGO",
                           .ok_sempre = true}) {
    btnNovo->SetVisible(false);
    // One column searched: no field to choose.
    cmbCampo->SetVisible(false);
    edConteudo->SetName("edPesquisa");
    edConteudo->SetBounds(8, 22, 416, 26);
    auto* registros = pnBotoes->Add<Label>("Registros ");
    registros->SetName("lblRegistros");
    // Placed from pnRecNo's position, 70 to its left and 68 wide, which leaves a gap of 2 before
    // the counter.
    registros->SetBounds(pnRecNo->Left() - 70, pnRecNo->Top(), 68, 18);
    registros->SetAlignment(TextAlign::Right);

    pnDetalhes = Add<Panel>();
    pnDetalhes->SetName("pnDetalhes");
    pnDetalhes->SetAlign(Align::Bottom);
    pnDetalhes->SetHeight(150);
    auto* rotulo = pnDetalhes->Add<Label>("Observações");
    rotulo->SetBounds(8, 4, 200, 16);
    dbmCN_ORIENT = pnDetalhes->Add<DBMemo>();
    dbmCN_ORIENT->SetName("dbmCN_ORIENT");
    dbmCN_ORIENT->SetReadOnly(true);
    dbmCN_ORIENT->SetBounds(8, 22, 684, 60);
    rgCN_COMPLE = pnDetalhes->Add<DBRadioGroup>(" Complexidade ");
    rgCN_COMPLE->SetName("rgCN_COMPLE");
    rgCN_COMPLE->SetItems({"N/C", "Básica", "Média", "Alta"});
    // Values pair with the captions by position: a stored "2" selects "Média". The two lists must
    // keep the same length and order.
    rgCN_COMPLE->SetValues({"0", "1", "2", "3"});
    rgCN_COMPLE->SetColumns(4);
    rgCN_COMPLE->SetBounds(8, 88, 340, 54);
    rgCN_LICFSN = pnDetalhes->Add<DBRadioGroup>(" Exigências ");
    rgCN_LICFSN->SetName("rgCN_LICFSN");
    rgCN_LICFSN->SetItems({"Isento", "Licença", "Cadastro"});
    rgCN_LICFSN->SetValues({"0", "1", "2"});
    rgCN_LICFSN->SetColumns(3);
    rgCN_LICFSN->SetBounds(356, 88, 336, 54);
    dbmCN_ORIENT->SetDataSource(dsPesquisa.get());
    dbmCN_ORIENT->SetDataField("CN_ORIENT");
    for (auto [rg, campo] : {std::pair{rgCN_COMPLE, "CN_COMPLE"}, std::pair{rgCN_LICFSN, "CN_LICFSN"}}) {
        rg->SetReadOnly(true);
        rg->SetDataSource(dsPesquisa.get());
        rg->SetDataField(campo);
    }
    // Grows the form by the height of pnDetalhes, so the two numbers belong together.
    SetHeight(Height() + 150);
    dbgLista->SetPageSize(8);  // the details below take the room of four rows
    dbgLista->OnColumnSort.Connect(this, &TfrmPesq_CNAE::dbgListaColumnSort);
}

// The data source belongs to the base class, whose members are destroyed after this body has run.
// Detaching first means the controls hold no pointer to it by then.
TfrmPesq_CNAE::~TfrmPesq_CNAE() {
    dbmCN_ORIENT->SetDataSource(nullptr);
    rgCN_COMPLE->SetDataSource(nullptr);
    rgCN_LICFSN->SetDataSource(nullptr);
}

// The order before any title is clicked.
std::string TfrmPesq_CNAE::Ordem() const { return "CN_DESCRI"; }

void TfrmPesq_CNAE::dbgListaColumnSort(const std::string& Campo, bool Crescente) {
    // A closed result or an unknown column gives null, and the click is then ignored.
    const fw::data::Field* f = cdsPesquisa->Active() ? cdsPesquisa->FindField(Campo) : nullptr;
    // The notes are no order.
    if (!f || f->DataType() == fw::data::FieldType::Blob || f->DataType() == fw::data::FieldType::Memo) return;
    OrdenaLista(Campo, Crescente);
}

TfrmPesq_CNAE& frmPesq_CNAE(Session& s) { return s.FormInstance<TfrmPesq_CNAE>(); }
TfrmPesq_CNAE& frmPesq_CNAE() { return frmPesq_CNAE(SessaoAtual()); }

}  // namespace tolv
