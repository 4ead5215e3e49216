/*
 * Opens the establishment registry's follow-up forms modally, handing each the chosen
 * establishment before it is shown. The import dialog is created and released on every call, while
 * the documents and attachments forms are fetched through their session accessors and so are given
 * their search box anew each time.
 */
#include "inspection/establishments/estabelecimento_ligacoes.h"

#include "framework/data/client_dataset.h"
#include "inspection/establishments/f_documentos.h"
#include "inspection/establishments/f_estabelecimentos.h"
#include "inspection/establishments/f_estabelecimentos_anexos.h"
#include "inspection/establishments/f_importa_estabelecimento_novo.h"

namespace tolv {

using fw::web::Fire;
using fw::web::Session;

void MostraImportacaoCnpj(TfrmEstabelecimento& frm) {
    fw::data::ClientDataSet& estab = frm.Registro();
    // Only a new company takes the registry's data.
    if (!estab.Active() || estab.State() != fw::data::DataSetState::Insert) return;
    Session& s = frm.GetSession();
    // Each lookup starts from empty boxes.
    auto& dialogo = s.CreateForm<TfrmEstabelecimento_Importar_Novo>();
    // The dialog is released on both paths, so an exception from the lookup or the import does not
    // leave it behind in the session.
    try {
        dialogo.edCNPJ->SetText(frm.dbeCNPJ->Text());
        if (dialogo.ShowModal() == fw::web::mrOk) dialogo.ImportaPara(estab);
    } catch (...) {
        s.ReleaseForm(dialogo);
        throw;
    }
    // Released only after ImportaPara, which still reads the dialog's data.
    s.ReleaseForm(dialogo);
}

bool PesquisaCnpjLigada(Session& s) { return TfrmEstabelecimento_Importar_Novo::ServicosDaSessao(s).Ligado(); }

void MostraDocumentos(TfrmEstabelecimento& frm, const fw::data::Value& codigo) {
    TfrmDocumentos& f = frmDocumentos(frm.GetSession());
    // Set without firing the box's change event.
    f.edEstabelecimentos->SetText(codigo.AsString(), Fire::No);
    f.ShowModal();
}

void MostraAnexos(TfrmEstabelecimento& frm, const fw::data::Value& codigo, const fw::data::DataPacket& estab) {
    TfrmAnexos_Estabelecimento& f = frmAnexos_Estabelecimento(frm.GetSession());
    // The box first: its change would drop the establishment given after it.
    f.edEstabelecimento->SetText(codigo.AsString(), Fire::No);
    f.cdsEstab->SetData(estab);
    f.ShowModal();
}

}  // namespace tolv
