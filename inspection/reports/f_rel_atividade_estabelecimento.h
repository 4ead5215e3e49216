#pragma once
// The economic activities of every establishment, or of one, ordered by
// the establishment's code or name.

#include "inspection/reports/f_rel_base.h"

namespace tolv {

class TfrmRel_Atividade_Estabelecimento : public TfrmRelBase {
public:
    explicit TfrmRel_Atividade_Estabelecimento(fw::web::Session& s);

    std::optional<std::string> MontaSQL(fw::data::Params& params) override;

    fw::web::ComboBox* cbOrdemImpressao;  //!< "Código do Estabelecimento", "Nome/Nome Fantasia"

protected:
    void AoMostrar() override;
    void AntesDeAbrir() override;
};

}  // namespace tolv
