#pragma once
// The street picker (RUAS with its type, district and municipality),
// searched by the street's, the district's or the municipality's name and
// always sorted by the street's name. Callers read CD_LOGRADOURO and, where
// they need them, CD_BAIRRO and CD_MUNICIPIO of cdsPesquisa after Ok.
// "Novo" adds a street through the streets registry (refused while that is
// open, or to a user who may not add streets).

#include "inspection/pickers/f_pesq_endereco.h"

namespace tolv {

class TfrmPesq_Logradouro : public TfrmPesqEndereco {
public:
    explicit TfrmPesq_Logradouro(fw::web::Session& s);

protected:
    std::string Ordem() const override;
    bool AbreCadastro() override;
};

//! The session's street picker.
TfrmPesq_Logradouro& frmPesq_Logradouro();
TfrmPesq_Logradouro& frmPesq_Logradouro(fw::web::Session& s);

}  // namespace tolv
