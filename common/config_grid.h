#pragma once
// The store of grid layouts: one row of USUARIO_GRID per user, screen and
// grid component, holding the layout text in STREAM.

#include <optional>
#include <string>

namespace tolv {

class Tdm;

class TConfigGrid {
public:
    explicit TConfigGrid(Tdm& dm) : m_dm(dm) {}

    //! The keys of the row; a change makes the next call read it again.
    const std::string& Usuario() const { return m_usuario; }
    void SetUsuario(std::string v);
    const std::string& Tela() const { return m_tela; }
    void SetTela(std::string v);
    const std::string& Componente() const { return m_componente; }
    void SetComponente(std::string v);

    //! The row exists and holds a layout.
    bool GetTemColunasPersonalizadas();
    //! The stored layout text; none without one.
    std::optional<std::string> GetColunasPersonalizadas();
    //! Stores the layout (the row made or rewritten); none deletes the row.
    //! Errors of the statement reach the caller.
    void SetColunasPersonalizadas(const std::optional<std::string>& Texto);

private:
    void Carrega();

    Tdm& m_dm;
    std::string m_usuario, m_tela, m_componente;
    bool m_lido = false;                  //!< the row has been read for these keys
    std::optional<std::string> m_texto;   //!< STREAM of the row, when it has one
};

}  // namespace tolv
