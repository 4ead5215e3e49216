#pragma once
// The attachment types registry (TIPO_ANEXO, saved through the main data
// module's cdsTipAnex): no key edit (every new type draws its key), no
// permission action, no list sorting, and a listing headed by the current
// unit. Only the attach-document form opens it, with Tag 10.

#include "inspection/forms/f_cadastro.h"

namespace tolv {

extern const CadastroInfo kCadastroTipo_Anexo;

class TfrmTipo_Anexo : public TfrmCadastro {
public:
    explicit TfrmTipo_Anexo(fw::web::Session& s) : TfrmCadastro(s, kCadastroTipo_Anexo) {}
    //! The current unit's name and address line head the listing.
    ListagemCadastro Listagem() const override;
};

//! The session's instance.
TfrmTipo_Anexo& frmTipo_Anexo();
TfrmTipo_Anexo& frmTipo_Anexo(fw::web::Session& s);

}  // namespace tolv
