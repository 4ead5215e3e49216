#pragma once
// The design-time layouts of the report parameter forms: what each report
// prints when its origin has no stored default. Every page header shows the
// title and the municipality header (pipeline "Cab": BRASAO, CLIENTE,
// ENDERECO, MUNICIPIO, ESTADO, CEP); every footer the maker's line and the
// print date and time. The report's rows come from the pipeline "Rel".
// Drawn on Letter paper; printing lays them out again for the paper used.
//
// Names hooks and tests rely on: band "ppDetailBand2" (general production's
// rows), group "grp" + the break field, component "dbt" + field, "calcTotal".

#include "framework/report/layout.h"

namespace tolv {

fw::report::Layout DesenhoVisitasRealizadas();
fw::report::Layout DesenhoVisitasAgendadas();
fw::report::Layout DesenhoProducaoAgente();
fw::report::Layout DesenhoProducaoGeral();
fw::report::Layout DesenhoAtividadeEstabelecimento();
fw::report::Layout DesenhoEstabelecimentos();
fw::report::Layout DesenhoEstabelecimentosVisitas();

}  // namespace tolv
