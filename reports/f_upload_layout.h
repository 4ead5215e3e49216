#pragma once
// The upload dialog of the layout manager's import: one layout package
// (".7z", at most 5,120,000 bytes) sent by the browser. It closes with
// mrOk once the file arrived and lies in the session's cache folder under
// its own safe name.

#include <string>

#include "framework/web/controls.h"

namespace tolv {

class TfrmUploadLayout : public fw::web::Form {
public:
    explicit TfrmUploadLayout(fw::web::Session& s);

    fw::web::Label* lblTexto;
    fw::web::FileUpload* UniUpload;
    fw::web::Button* btnCancelar;

    //! Full path of the received package; empty until one arrives.
    std::string Arquivo;

    void UniUploadCompleted(const std::string& nome, const std::string& caminho);
};

}  // namespace tolv
