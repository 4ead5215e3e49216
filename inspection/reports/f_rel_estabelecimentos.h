#pragma once
// The establishments with their activities, by establishment, type,
// activity, legal nature, sphere, street and district.

#include "inspection/reports/f_rel_estab_comum.h"

namespace tolv {

class TfrmRel_Estabelecimentos : public TfrmRelEstabelecimentoBase {
public:
    explicit TfrmRel_Estabelecimentos(fw::web::Session& s);

    std::optional<std::string> MontaSQL(fw::data::Params& params) override;

    fw::web::GroupBox* grpEndereco;
    fw::web::Edit* edLogradouro;
    fw::web::Edit* edNomeLogradouro;
    fw::web::Button* btnBusca_Logradouro;
    fw::web::Edit* edBairro;
    fw::web::Edit* edNomeBairro;
    fw::web::Button* btnBusca_Bairro;

    void edLogradouroExit();
    std::string m_logradouro_recusado;  //!< the unknown street code already asked about
    void edBairroExit();
    void btnBusca_LogradouroClick();
    void btnBusca_BairroClick();

protected:
    void AoMostrar() override;
};

}  // namespace tolv
