#pragma once
// The measures registry (ZQ_TBPROV): the registry window in its plain form,
// code and description. The visit form's measures lookup opens it with Tag
// 10 to add a measure.

#include "inspection/forms/f_cadastro.h"

namespace tolv {

extern const CadastroInfo kCadastroProvidencias;

class TfrmProvidencias : public TfrmCadastro {
public:
    explicit TfrmProvidencias(fw::web::Session& s) : TfrmCadastro(s, kCadastroProvidencias) {}
};

//! The session's measures registry.
TfrmProvidencias& frmProvidencias();
TfrmProvidencias& frmProvidencias(fw::web::Session& s);

}  // namespace tolv
