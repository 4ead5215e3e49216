#pragma once
// The district picker (REGIAO with its municipality): searched by the
// district's or the municipality's name; "Novo", shown only when the caller
// makes it visible, opens the districts registry. Callers read CD_BAIRRO
// and CD_MUNICIPIO of cdsPesquisa after Ok.

#include <string>

#include "inspection/pickers/f_pesq_endereco.h"

namespace tolv {

class TfrmPesq_Bairro : public TfrmPesqEndereco {
public:
    explicit TfrmPesq_Bairro(fw::web::Session& s);

    //! Sorts the result by the field chosen and empties the content box.
    void cmbCampoChange();

protected:
    std::string Ordem() const override { return m_ordem; }
    bool AbreCadastro() override;

private:
    std::string m_ordem = "DESCRICAO";  //!< the column of the field chosen last
};

//! The session's district picker.
TfrmPesq_Bairro& frmPesq_Bairro();
TfrmPesq_Bairro& frmPesq_Bairro(fw::web::Session& s);

}  // namespace tolv
