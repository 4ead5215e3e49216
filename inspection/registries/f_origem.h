#pragma once
// The visit origins registry (ZQ_TBVIOR): the registry window with its own
// table and texts. Nobody opens it to add an origin, so it ignores Tag 10.

#include "inspection/forms/f_cadastro.h"

namespace tolv {

extern const CadastroInfo kCadastroOrigem;

class TfrmOrigem : public TfrmCadastro {
public:
    explicit TfrmOrigem(fw::web::Session& s) : TfrmCadastro(s, kCadastroOrigem) {}
};

//! The session's instance.
TfrmOrigem& frmOrigem();
TfrmOrigem& frmOrigem(fw::web::Session& s);

}  // namespace tolv
