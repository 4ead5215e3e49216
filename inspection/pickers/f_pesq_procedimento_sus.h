#pragma once
// The SUS procedure picker (CADPROCED with its modalities): procedures of
// the unified table found by description or code ("Começando" or
// "Contendo" the typed text), sorted by description. A caller may restrict
// it before showing it: to hospital modalities, to the procedures of an
// origin, to those compatible with an occupation, or by a condition of its
// own. Callers read CD_PROCED of `cdsPesquisa` after Ok (modal result 1).

#include <string>

#include "inspection/pickers/f_pesq_endereco.h"

namespace tolv {

class TfrmPesq_Procedimento_SUS : public TfrmPesqEndereco {
public:
    explicit TfrmPesq_Procedimento_SUS(fw::web::Session& s);

    std::string ComandoPesquisa(fw::data::Params& params) const override;

    // Restrictions a caller may set before showing it.
    std::string vHospitalar;  //!< "S": modalities 01 and 05 only
    std::string vOrigem;      //!< the procedures of this procedure of origin
    std::string vCBO;         //!< the procedures compatible with this occupation
    std::string vCondicao;    //!< one more condition, written by the caller's code (never user text)

protected:
    std::string Ordem() const override;
};

//! The session's SUS procedure picker.
TfrmPesq_Procedimento_SUS& frmPesq_Procedimento_SUS();
TfrmPesq_Procedimento_SUS& frmPesq_Procedimento_SUS(fw::web::Session& s);

}  // namespace tolv
