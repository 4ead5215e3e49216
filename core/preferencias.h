#pragma once
// Per-user screen preferences (USUARIO_PREFERENCIA): the rows of one user
// and one screen at a time in cdsPreferencia of the main data module,
// read with a default, written, and saved with the transactional save.
//
// Reading (a screen being shown): CarregaPreferencias, one GetPreferencia
// per option, FechaPreferencias. Writing (a screen being closed):
// CarregaPreferencias again, one SetPreferencia per option, GravaPreferencias.

#include <string>
#include <string_view>

namespace fw::data {
class ClientDataSet;
}

namespace tolv {

class Tdm;

class TPreferencias {
public:
    //! Adds the sqlPreferencia/dspPreferencia/cdsPreferencia triple to `dm`;
    //! made with the session's data module, before its first connect.
    explicit TPreferencias(Tdm& dm);

    //! Loads the rows of `Usuario` for the screen key `Tela`, exactly as given
    //! (keys are stored upper-cased, so a lower-case key finds nothing).
    void CarregaPreferencias(int Usuario, std::string_view Tela);
    //! VALOR of the loaded row of the upper-cased option, else `Padrao`.
    std::string GetPreferencia(std::string_view Opcao, std::string_view Padrao) const;
    //! Edits the loaded row of the upper-cased option or appends one (screen
    //! key upper-cased), sets its value and posts it, in the dataset only.
    void SetPreferencia(std::string_view Opcao, std::string_view Valor, std::string_view Tela, int Usuario);
    //! Saves the pending changes in one transaction, each row by one
    //! statement that updates it or inserts it, and closes the dataset. A
    //! failure loses the change and is a warning of the log, never shown
    //! nor raised. Returns the number of failed rows (1 for a failed save).
    int GravaPreferencias();
    //! Closes the dataset; pending changes are lost.
    void FechaPreferencias();

    fw::data::ClientDataSet* cdsPreferencia;  //!< owned by the data module

private:
    Tdm& m_dm;  //!< the session's main data module
};

}  // namespace tolv
