#pragma once
// The printed listing every registry window offers ("Imprimir"): the
// municipality header, the title, the column titles between dotted rules,
// one line per row of the list, "Emitido em " with the date and time, the
// page number and "Quantidade:" with the count. A registry describes its
// listing once and hands its list to ImprimirListagem; a registry that
// names a report origin prints the origin's stored default layout instead,
// when there is one.
//
//   const ListagemCadastro kListagem{
//       "Providencias", {.title = "Relação de Providências",
//                        .columns = {{"Código", "PV_CODIGO", 20}, {"Descrição", "PV_DESCRI"}}}};
//   ImprimirListagem(*uMM()._REL, dm(), kListagem, *cdsLista);

#include <functional>
#include <string>

#include "framework/report/listing_layout.h"

namespace fw::data {
class ClientDataSet;
}

namespace tolv {

class Tdm;
class TReportClass;

struct ListagemCadastro {
    std::string arquivo;                 //!< print title that names the PDF ("Providencias")
    fw::report::ListingDesign layout;      //!< title and columns; the list is the pipeline "Lista"
    //! Changes the built layout before it prints (another header, say); may be empty.
    std::function<void(fw::report::Layout&)> ajusta;
    //! Report origin whose stored default layout, when there is one, prints
    //! in place of the built listing; empty: always the built one.
    std::string origem;
};

//! Prints the registry's list: a copy of it goes to dm.cdsLista and the
//! listing is rendered and shown through the report object. With a closed
//! or empty list nothing happens (false). A failure while preparing it says
//! "Não há nada para imprimir!"; rendering failures are reported by the print.
bool ImprimirListagem(TReportClass& REL, Tdm& dm, const ListagemCadastro& listagem, fw::data::ClientDataSet& lista);

}  // namespace tolv
