/*
 * Passes a report and its layout names on to the report object it is given; three of the functions
 * only forward, so errors reach their callers, while the print one turns ordinary failures into a
 * message.
 */
#include "reports/atalhos_relatorio.h"

#include "common/trata_erro.h"
#include "framework/web/session.h"

namespace tolv {

bool CarregarLayoutPadrao(TReportClass& REL, fw::report::Report& Relatorio, std::string_view Origem) {
    return REL.Rel_CarregarLayoutPadrao(Relatorio, Origem);
}

void CarregarLayoutNome(TReportClass& REL, fw::report::Report& Relatorio, std::string_view Nome) {
    REL.Rel_CarregarLayoutNome(Relatorio, Nome);
}

void AbrirGerenciadorLayout(TReportClass& REL, std::string_view Origem, std::string_view Nome,
                            fw::report::Report& Relatorio, fw::report::Report& Original, fw::web::Form& Formulario) {
    REL.Rel_AbrirGerenciadorLayout(Origem, Relatorio, Original, Nome, &Formulario);
}

void GerarRelatorioImpressao(TReportClass& REL, std::string_view ArquivoNome, fw::report::Report& Relatorio) {
    try {
        REL.Rel_GerarRelatorioImpressao(ArquivoNome, Relatorio, "", "");
    } catch (const fw::web::SessionEnded&) {
        throw;
    } catch (const std::exception& e) {
        // Exceptions that ConexaoPerdida recognises go on to the caller, as SessionEnded does;
        // others end here and the caller continues after the message.
        if (ConexaoPerdida(e)) throw;
        REL.MostraErro("Erro, Não foi possível gerar a impressão do documento");
    }
}

}  // namespace tolv
