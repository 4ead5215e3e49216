/*
 * Modal dialog that receives one file from the browser. The constructor builds the controls and
 * wires the completed upload to the handler, which moves the file into the session's cache folder,
 * records its path and closes the dialog. A caller should read the path only after an mrOk result.
 */
#include "reports/f_upload_layout.h"

#include <spdlog/spdlog.h>

#include <filesystem>

#include "common/mensagens.h"
#include "reports/pacote_layout.h"

namespace tolv {

using namespace fw::web;

TfrmUploadLayout::TfrmUploadLayout(Session& s) : Form(s) {
    SetName("frmUploadLayout");
    SetCaption("Upload de Layouts do KVB");
    SetBorderStyle(BorderStyle::Single);
    SetWidth(380);
    SetHeight(140);
    lblTexto = Add<Label>("Por favor, selecione um Arquivo");
    lblTexto->SetName("lblTexto");
    lblTexto->SetBounds(12, 12, 350, 20);
    UniUpload = Add<FileUpload>("Procurar...");
    UniUpload->SetName("UniUpload");
    UniUpload->SetBounds(12, 44, 120, 30);
    UniUpload->SetAccept(".7z");
    UniUpload->SetMaxSize(static_cast<int>(kTamanhoMaximoPacote));
    UniUpload->OnCompleted.Connect(this, &TfrmUploadLayout::UniUploadCompleted);
    btnCancelar = Add<Button>("Cancelar");
    btnCancelar->SetName("btnCancelar");
    btnCancelar->SetBounds(268, 44, 96, 30);
    // Closes the dialog without a handler; Arquivo is still empty then.
    btnCancelar->SetModalResult(mrCancel);
}

void TfrmUploadLayout::UniUploadCompleted(const std::string& nome, const std::string& caminho) {
    try {
        // `nome` is already a plain name: the copy stays inside the session's own folder.
        const std::filesystem::path destino = GetSession().CacheFolder() / nome;
        // Moves the file instead of copying it, so nothing remains at `caminho`. A failed move
        // throws, which leaves Arquivo unset and the dialog open for another try.
        std::filesystem::rename(caminho, destino);
        Arquivo = destino.string();
    } catch (const std::exception& e) {
        spdlog::warn("Upload de layout: {}", e.what());
        MostraMensagem("Erro ao efetuar o upload.", icErro);
        return;
    }
    SetModalResult(mrOk);
}

}  // namespace tolv
