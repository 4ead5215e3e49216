#pragma once
// The service/classification picker (TU_SERV_CLASS, or the pairs enabled
// for the current unit in CADUNI_SERV_CLASS): pairs found by the service's
// or the classification's description, restricted by the caller to one
// service and to the pairs of one SUS procedure. The field, the option and
// the unit filter are kept per user (screen "PESQ_SERVICO_CLASSIFICACAO").
// Callers read CD_SERVICO and CD_CLASS of `cdsPesquisa` after Ok.

#include <string>

#include "inspection/pickers/f_pesq_endereco.h"

namespace tolv {

class TfrmPesq_Servico_Classificacao : public TfrmPesqEndereco {
public:
    explicit TfrmPesq_Servico_Classificacao(fw::web::Session& s);

    std::string ComandoPesquisa(fw::data::Params& params) const override;

    std::string vServico;       //!< only the pairs of this service
    std::string vProcedimento;  //!< only the pairs linked to this SUS procedure (PSRV)

    fw::web::GroupBox* pnAdicional;  //!< "Filtro Adicional "
    fw::web::CheckBox* chHabilitados;

protected:
    std::string Ordem() const override { return {}; }  // the statement's own
    //! Its columns depend on the services chosen: none.
    PrefixoPesquisa Prefixo(const fw::data::Params&) const override { return {}; }

private:
    void UniFormShow();
    void UniFormClose(fw::web::CloseAction& Action);
    //! The current unit's code; 0 when no unit is chosen.
    int64_t Unidade() const;
};

//! The session's service/classification picker.
TfrmPesq_Servico_Classificacao& frmPesq_Servico_Classificacao();
TfrmPesq_Servico_Classificacao& frmPesq_Servico_Classificacao(fw::web::Session& s);

}  // namespace tolv
