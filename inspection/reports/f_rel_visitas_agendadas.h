#pragma once
// Visits scheduled in a period, by origin, establishment and agent, each
// with whether and when it was carried out.

#include "inspection/reports/f_rel_base.h"

namespace tolv {

class TfrmRel_Visitas_Agendadas : public TfrmRelBase {
public:
    explicit TfrmRel_Visitas_Agendadas(fw::web::Session& s);

    std::optional<std::string> MontaSQL(fw::data::Params& params) override;

protected:
    void AoMostrar() override;
};

}  // namespace tolv
