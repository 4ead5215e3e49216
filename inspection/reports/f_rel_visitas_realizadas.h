#pragma once
// Visits carried out in a period, by origin, establishment and agent, with
// the measures of each visit gathered into its PROVIDENCIAS text.

#include "inspection/reports/f_rel_base.h"

namespace tolv {

class TfrmRel_Visitas_Realizadas : public TfrmRelBase {
public:
    explicit TfrmRel_Visitas_Realizadas(fw::web::Session& s);

    std::optional<std::string> MontaSQL(fw::data::Params& params) override;

    //! The measures of the unit's visits, ordered by visit.
    fw::data::ClientDataSet cdsprov{"cdsprov"};

protected:
    void AoMostrar() override;
    void PreparaImpressao() override { PreencheProvidencias(); }

private:
    //! Each visit's measures into PROVIDENCIAS: ", " and a carriage return between them.
    void PreencheProvidencias();
};

}  // namespace tolv
