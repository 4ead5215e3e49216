#pragma once
// The production of the unit grouped by procedure with its total, in a
// period, for an agent and a procedure when typed; "Sintético" prints the
// groups and their totals without the rows.

#include "inspection/reports/f_rel_base.h"

namespace tolv {

class TfrmRel_Producao_Geral : public TfrmRelBase {
public:
    explicit TfrmRel_Producao_Geral(fw::web::Session& s);

    std::optional<std::string> MontaSQL(fw::data::Params& params) override;

    fw::web::ComboBox* cbModelo;  //!< "Analítico", "Sintético"

protected:
    void AoMostrar() override;
    void AposCarregarLayout() override;
};

}  // namespace tolv
