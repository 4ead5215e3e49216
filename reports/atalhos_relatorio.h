#pragma once
// The four report shortcuts of the session, over a report object. The
// session main module forwards its own shortcuts (on its `_REL`) here.

#include <string_view>

#include "framework/report/report.h"
#include "reports/report_class.h"

namespace tolv {

//! The stored default of the origin; false leaves the report as it was.
bool CarregarLayoutPadrao(TReportClass& REL, fw::report::Report& Relatorio, std::string_view Origem);
//! The stored layout of that name; errors reach the caller.
void CarregarLayoutNome(TReportClass& REL, fw::report::Report& Relatorio, std::string_view Nome);
//! The layout manager of the origin; `Nome` is the manager's title.
void AbrirGerenciadorLayout(TReportClass& REL, std::string_view Origem, std::string_view Nome,
                            fw::report::Report& Relatorio, fw::report::Report& Original, fw::web::Form& Formulario);
//! Renders and shows the print; any failure that escapes is shown as
//! "Erro, Não foi possível gerar a impressão do documento" and the caller goes on.
void GerarRelatorioImpressao(TReportClass& REL, std::string_view ArquivoNome, fw::report::Report& Relatorio);

}  // namespace tolv
