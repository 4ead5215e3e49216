#pragma once
// The production of a period grouped by agent, for one agent or all.

#include "inspection/reports/f_rel_base.h"

namespace tolv {

class TfrmRel_Producao_Agente : public TfrmRelBase {
public:
    explicit TfrmRel_Producao_Agente(fw::web::Session& s);

    std::optional<std::string> MontaSQL(fw::data::Params& params) override;

protected:
    void AoMostrar() override;
};

}  // namespace tolv
