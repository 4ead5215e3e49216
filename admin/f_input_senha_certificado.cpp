/*
 * Builds a small modal password prompt. The two buttons end it with mrOk or mrCancel, and the
 * caller tells them apart by that result before it reads the box.
 */
#include "admin/f_input_senha_certificado.h"

namespace tolv {

using namespace fw::web;

TfrmInputSenhaCertificado::TfrmInputSenhaCertificado(Session& s) : Form(s) {
    SetName("frmInputSenhaCertificado");
    SetCaption(".: Validação de Certificado");
    SetBounds(0, 0, 320, 140);
    lblSenha = Add<Label>("Informe a senha do certificado digital:");
    lblSenha->SetName("lblSenha");
    lblSenha->SetBounds(12, 12, 290, 16);
    edSenha = Add<Edit>();
    edSenha->SetName("edSenha");
    edSenha->SetPassword(true);
    edSenha->SetBounds(12, 32, 290, 24);
    btnOk = Add<Button>("OK");
    btnOk->SetName("btnOk");
    btnOk->SetBounds(120, 72, 88, 26);
    btnOk->SetModalResult(mrOk);
    btnCancelar = Add<Button>("Cancelar");
    btnCancelar->SetName("btnCancelar");
    btnCancelar->SetBounds(214, 72, 88, 26);
    btnCancelar->SetModalResult(mrCancel);
    // Emptying the box on show keeps text from an earlier use out of a form instance that is shown
    // again.
    OnShow.Connect(this, &TfrmInputSenhaCertificado::UniFormShow);
}

}  // namespace tolv
