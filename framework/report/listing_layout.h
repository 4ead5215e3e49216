#pragma once
// The printed listing every registry offers: the municipality header (coat of
// arms and address lines from a single-row pipeline), a title, column titles
// between dotted rules, one line per row of the list, a page footer with the
// maker's line, "Emitido em " + date and time and the page number, and a
// summary with "Quantidade:" and the count of rows.
//
// Component names, for hooks: imgBrasao, dbtCLIENTE, dbtENDERECO,
// dbtMUNICIPIO, dbtESTADO, dbtCEP, lblTitulo, lblCol<FIELD>, dbt<FIELD>,
// lblSistema, sysEmitido, sysPagina, lblQuantidade, calcQuantidade; bands
// Cabecalho, Detalhe, Rodape, Sumario.

#include <string>
#include <vector>

#include "framework/report/layout.h"

namespace fw::report {

struct ListingColumn {
    std::string title;            //!< "Código"
    std::string field;            //!< "PV_CODIGO"
    double width = 0;             //!< millimetres; 0 shares the width left over
    TextAlign align = TextAlign::Left;
    std::string display_format;
};

struct ListingDesign {
    std::string title;            //!< "Relação de Providências"
    std::vector<ListingColumn> columns;
    std::string list_pipeline = "Lista";
    std::string header_pipeline = "CabMunicipio";
    std::string count_field;      //!< field counted in the summary; the first column's when empty
    std::string maker_line = "Tolvarinda - Vigilância Sanitária";
    PaperKind paper = PaperKind::Letter;
    Orientation orientation = Orientation::Portrait;
};

Layout BuildListingLayout(const ListingDesign& design);

}  // namespace fw::report
