#pragma once
// The health units a user may work in, as ticks of the user window: every
// active unit of CADUNI, ticked when the user has a USUARIO_UNIDADE row for
// it; the ticks are written back into those rows (rows of units that are no
// longer active stay as they are).

#include <memory>
#include <string>

#include "framework/data/client_dataset.h"
#include "framework/data/data_source.h"
#include "framework/web/controls.h"

namespace tolv {

class Tdm;

class TUnidadesUsuario {
public:
    //! Builds the grid and the "Todas"/"Nenhuma" buttons inside `pagina`.
    explicit TUnidadesUsuario(fw::web::Component& pagina);
    ~TUnidadesUsuario();
    TUnidadesUsuario(const TUnidadesUsuario&) = delete;
    TUnidadesUsuario& operator=(const TUnidadesUsuario&) = delete;

    //! Every active unit, unticked (statement 3 of USUARIO_UNIDADE).
    void ConstroiLista(Tdm& dm);
    //! The units of user `codigo` ticked.
    void MostraMarcas(Tdm& dm, int codigo);
    void MarcaTodas(bool marca);
    //! The user's rows (statement 2) into dm.cdsUsuUnid, changed to match the ticks.
    void GravaMarcas(Tdm& dm, int codigo);

    fw::data::ClientDataSet& Lista() { return *m_lista; }

    fw::web::DBGrid* dbgUnidades;
    fw::web::Button* btnTodasUnidades;
    fw::web::Button* btnNenhumaUnidade;

    void dbgUnidadesCellClick(int Linha, const std::string& Coluna);

private:
    std::unique_ptr<fw::data::ClientDataSet> m_lista;  //!< cdsLisUnid
    std::unique_ptr<fw::data::DataSource> m_ds;
};

}  // namespace tolv
