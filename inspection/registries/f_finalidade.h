#pragma once
// The visit purposes registry (ZQ_TBVIFI): the registry window with its own
// table and texts. The purposes lookups of the visit forms open it with Tag
// 10 to add a purpose.

#include "inspection/forms/f_cadastro.h"

namespace tolv {

extern const CadastroInfo kCadastroFinalidade;

class TfrmFinalidade : public TfrmCadastro {
public:
    explicit TfrmFinalidade(fw::web::Session& s) : TfrmCadastro(s, kCadastroFinalidade) {}
};

//! The session's instance.
TfrmFinalidade& frmFinalidade();
TfrmFinalidade& frmFinalidade(fw::web::Session& s);

}  // namespace tolv
