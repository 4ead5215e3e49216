/*
 * Opens the establishment picker and hands the chosen code to a dataset field or to an edit box.
 * Both overloads get it from Escolhido and leave their target untouched when that returns nothing.
 */
#include "inspection/pickers/pesquisa_estabelecimento.h"

#include <optional>

#include "framework/data/client_dataset.h"
#include "framework/web/controls.h"
#include "inspection/pickers/f_pesquisa_estabelecimento.h"

namespace tolv {

namespace {

//! The code picked, or nothing when the picker was cancelled or found none.
std::optional<fw::data::Value> Escolhido() {
    TfrmPesq_Estabelecimento& p = frmPesq_Estabelecimento();
    // Ok alone doesn't prove there is a row, so the result must also be open and not empty before
    // its field is read.
    if (p.ShowModal() != fw::web::mrOk || !p.cdsPesquisa->Active() || p.cdsPesquisa->IsEmpty()) return std::nullopt;
    return p.cdsPesquisa->FieldByName("CD_ESTABELECIMENTO").GetValue();
}

}  // namespace

void PesquisaEstabelecimento(fw::data::Field& campo) {
    const std::optional<fw::data::Value> codigo = Escolhido();
    if (!codigo) return;
    fw::data::ClientDataSet& ds = campo.DataSet();
    // A dataset already in Edit or Insert is left as it is; calling Edit is only for one that is
    // merely browsing. It comes after the choice, so cancelling never starts an edit.
    if (ds.State() != fw::data::DataSetState::Edit && ds.State() != fw::data::DataSetState::Insert) ds.Edit();
    campo.SetValue(*codigo);
}

void PesquisaEstabelecimento(fw::web::Edit& edit) {
    if (const std::optional<fw::data::Value> codigo = Escolhido()) edit.SetText(codigo->AsString());
}

}  // namespace tolv
