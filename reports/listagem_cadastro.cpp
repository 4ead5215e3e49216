/*
 * Prints a registry's list by loading its rows into the shared dm.cdsLista, building a layout from
 * the listing's description and handing the report to the print routine. Each call overwrites the
 * rows the previous one left in that dataset.
 */
#include "reports/listagem_cadastro.h"

#include "common/trata_erro.h"
#include "core/dm_principal.h"
#include "framework/report/report.h"
#include "framework/web/session.h"
#include "reports/atalhos_relatorio.h"
#include "reports/report_class.h"

namespace tolv {

bool ImprimirListagem(TReportClass& REL, Tdm& dm, const ListagemCadastro& listagem, fw::data::ClientDataSet& lista) {
    if (!lista.Active() || lista.RecordCount() == 0) return false;
    fw::report::Report relatorio;
    try {
        dm.cdsLista->Close();
        dm.cdsLista->LoadPacket(lista.ViewPacket());  // in the order the grid shows
        fw::report::ListingDesign design = listagem.layout;
        // Set on a local copy, so the caller's constant description stays as it was.
        design.list_pipeline = "Lista";
        fw::report::Layout layout = fw::report::BuildListingLayout(design);
        if (listagem.ajusta) listagem.ajusta(layout);
        relatorio.SetLayout(std::move(layout));
        // Runs after SetLayout so that a stored default replaces the built layout, adjustments
        // included.
        if (!listagem.origem.empty()) CarregarLayoutPadrao(REL, relatorio, listagem.origem);
    } catch (const fw::web::SessionEnded&) {
        // Must precede the general handler, which would otherwise turn an ended session into an
        // alert.
        throw;
    } catch (const std::exception& e) {
        if (ConexaoPerdida(e)) throw;
        REL.MostraAlerta("Não há nada para imprimir!");
        return false;
    }
    GerarRelatorioImpressao(REL, listagem.arquivo, relatorio);
    return true;
}

}  // namespace tolv
