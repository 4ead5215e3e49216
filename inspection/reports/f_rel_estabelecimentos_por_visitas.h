#pragma once
// The establishments visited in a period (or never visited) with their
// number of visits, by establishment, type, activity, complexity, legal
// nature and sphere.

#include "inspection/reports/f_rel_estab_comum.h"

namespace tolv {

class TfrmRel_EstabelecimentosVisitas : public TfrmRelEstabelecimentoBase {
public:
    explicit TfrmRel_EstabelecimentosVisitas(fw::web::Session& s);

    std::optional<std::string> MontaSQL(fw::data::Params& params) override;

    fw::web::RadioGroup* RgpComplex;     //!< "N/C", "Básica", "Média", "Alta"; none chosen at first
    fw::web::RadioGroup* rgpListaEstab;  //!< "Visitados no período", "Não Visitados no período"

protected:
    void AoMostrar() override;
};

}  // namespace tolv
