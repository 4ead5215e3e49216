#pragma once
// The session's report object and the report shortcuts the screens call.
// The object is made on the session's cache folder at its first use and kept
// in uMM()._REL; its messages go to the session's message boxes and its
// prints to the preview page.
//
//   void TfrmVisitas::btnImprimirClick() {
//       if (!CarregarLayoutPadrao(repLista, "COMPVIS")) repLista.SetLayout(m_template);
//       GerarRelatorioImpressao("Listagem Visitas", repLista);
//   }

#include <string_view>

#include "framework/report/report.h"
#include "framework/web/session.h"
#include "reports/report_class.h"

namespace tolv {

//! The running session's report object.
TReportClass& REL();
TReportClass& REL(fw::web::Session& s);

//! Shows a print in the session's preview page and waits until it closes.
void MostraPrevia(fw::web::Session& s, const DadosImpressao& dados);

bool CarregarLayoutPadrao(fw::report::Report& Relatorio, std::string_view Origem);
void CarregarLayoutNome(fw::report::Report& Relatorio, std::string_view Nome);
//! The layout manager of the origin for the screen (or page) that owns the
//! report: its packages carry the screen's name when the origin has no layout.
void AbrirGerenciadorLayout(std::string_view Origem, std::string_view Nome, fw::report::Report& Relatorio,
                            fw::report::Report& Original, fw::web::Form& Formulario);
//! Never raises: a failure is shown as "Erro, Não foi possível gerar a impressão do documento".
void GerarRelatorioImpressao(std::string_view ArquivoNome, fw::report::Report& Relatorio);
//! What a print with nothing in it tells the user: "Nada a Imprimir!".
void AvisaNadaAImprimir();

}  // namespace tolv
