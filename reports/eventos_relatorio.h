#pragma once
// The screen's code hooks of a report, kept across the loading of another
// layout. Component hooks are saved by component name and event and come
// back to the component of that name, when its kind takes that event; band
// hooks are saved by the band's position and come back to whatever band
// holds that position in the new layout, so a layout that renames its
// bands keeps the screen's band logic.
//
//   eventos.Salvar(rep, false);        // or true: cleared while a file is written
//   rep.LoadFromFile(arquivo);
//   eventos.Restaurar(rep);            // the store is empty again

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "framework/data/client_dataset.h"
#include "framework/report/report.h"

namespace tolv {

//! Which events a kind of component takes. A kind can be in several rows
//! (a variable takes its value and its text).
struct ClasseEventos {
    std::vector<fw::report::ComponentKind> classes;
    std::vector<std::string_view> eventos;
};
const std::vector<ClasseEventos>& TabelaEventos();
//! The band events, in the order they are saved.
const std::vector<std::string_view>& EventosBanda();

//! The bands of a report in its band order: its bands as stored, with the
//! group headers (outermost first) before the detail band and the group
//! footers (innermost first) after it.
std::vector<fw::report::Band*> BandasRelatorio(fw::report::Layout& layout);

class TEventosRelatorio {
public:
    TEventosRelatorio();

    //! Saves every hook of the report's components and bands (clearing them
    //! on the report when `Limpar`). Rows left by an interrupted save are
    //! dropped first, so they never reach another screen's report.
    void Salvar(fw::report::Report& RELATORIO, bool Limpar);
    //! Gives the report's current components and bands their saved hooks,
    //! then empties the store.
    void Restaurar(fw::report::Report& RELATORIO);
    //! Empties the store.
    void Limpa();

    //! One row per saved component event: NAMECOMPONENT, NAMEEVENT, EVENTINDEX.
    fw::data::ClientDataSet CdsListEvent{"CdsListEvent"};
    //! One row per saved band event: NAMEREPORT, NAMEEVENT, BANDINDEX, EVENTINDEX.
    fw::data::ClientDataSet CdsListBand{"CdsListBand"};
    int IndexLists = 0;  //!< EVENTINDEX of the next component row
    int IndexBand = 0;   //!< EVENTINDEX of the next band row

private:
    // A picture hook has the same signature as a text hook.
    using Gancho = std::variant<fw::report::TextHook, fw::report::CalcHook, fw::report::BandHook>;

    void SalvarEventoComponente(const std::string& nome, std::string_view evento, Gancho gancho);
    void SalvarEventoBanda(const std::string& relatorio, int posicao, std::string_view evento, Gancho gancho);

    std::vector<Gancho> FEventList;  //!< copies of the saved component hooks
    std::vector<Gancho> FBandList;   //!< copies of the saved band hooks
};

}  // namespace tolv
