#pragma once
// Asks for the password of an uploaded certificate (".: Validação de
// Certificado"); the caller reads edSenha after the modal show.

#include "framework/web/controls.h"

namespace tolv {

class TfrmInputSenhaCertificado : public fw::web::Form {
public:
    explicit TfrmInputSenhaCertificado(fw::web::Session& s);

    fw::web::Label* lblSenha;
    fw::web::Edit* edSenha;
    fw::web::Button* btnOk;
    fw::web::Button* btnCancelar;

    void UniFormShow() { edSenha->SetText("", fw::web::Fire::No); }
};

}  // namespace tolv
