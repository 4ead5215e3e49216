/*
 * Stores one grid layout per user, screen and component and keeps a copy in m_texto. The key
 * setters only mark that copy stale; the getters go through Carrega, which queries the row when
 * needed, and SetColunasPersonalizadas writes the row and then the copy. The keys have to be set
 * before the first read or write.
 */
#include "common/config_grid.h"

#include <stdexcept>

#include "core/dm_principal.h"

namespace tolv {

using fw::data::Params;
using fw::data::Value;

namespace {

//! The row's keys; the user's code is a number, and a text that is not
//! one has no row (reading finds nothing, writing is refused).
Params Chaves(const std::string& usuario, const std::string& tela, const std::string& componente) {
    // At most nine digits, so stoll cannot overflow; an empty code is refused as well.
    const bool numero = !usuario.empty() && usuario.size() < 10 && usuario.find_first_not_of("0123456789") == std::string::npos;
    if (!numero) throw std::runtime_error("Código de usuário inválido: " + usuario);
    return {{"CD_USUARIO", Value(int64_t{std::stoll(usuario)})}, {"TELA", Value(tela)}, {"COMPONENTE", Value(componente)}};
}

}  // namespace

void TConfigGrid::SetUsuario(std::string v) {
    m_usuario = std::move(v);
    m_lido = false;
}
void TConfigGrid::SetTela(std::string v) {
    m_tela = std::move(v);
    m_lido = false;
}
void TConfigGrid::SetComponente(std::string v) {
    m_componente = std::move(v);
    m_lido = false;
}

void TConfigGrid::Carrega() {
    if (m_lido) return;
    // The dataset belongs to the data module, not to this object, so it is closed before the new
    // command and again once the row is copied.
    auto& r = *m_dm.cdsGet_Data;
    r.Close();
    r.SetCommandText(
        "SELECT STREAM FROM USUARIO_GRID WHERE CD_USUARIO = :CD_USUARIO AND TELA = :TELA AND COMPONENTE = :COMPONENTE");
    r.Params() = Chaves(m_usuario, m_tela, m_componente);
    r.Open();
    m_texto.reset();
    if (!r.IsEmpty() && !r.FieldByName("STREAM").IsNull()) {
        const fw::data::Bytes b = r.FieldByName("STREAM").Value().AsBytes();
        m_texto = std::string(b.begin(), b.end());
    }
    r.Close();
    // Set last: if the key is refused or the query throws, the next call tries again.
    m_lido = true;
}

bool TConfigGrid::GetTemColunasPersonalizadas() {
    Carrega();
    return m_texto.has_value();
}

std::optional<std::string> TConfigGrid::GetColunasPersonalizadas() {
    Carrega();
    return m_texto;
}

void TConfigGrid::SetColunasPersonalizadas(const std::optional<std::string>& Texto) {
    Params p = Chaves(m_usuario, m_tela, m_componente);
    // An empty text is still a layout and gets stored; only nullopt deletes the row.
    if (Texto) {
        p.Set("STREAM", Value(fw::data::Bytes(Texto->begin(), Texto->end())));
        m_dm.ExecutarComando(
            "UPDATE OR INSERT INTO USUARIO_GRID (CD_USUARIO, TELA, COMPONENTE, STREAM) "
            "VALUES (:CD_USUARIO, :TELA, :COMPONENTE, :STREAM) MATCHING (CD_USUARIO, TELA, COMPONENTE)",
            p);
    } else {
        m_dm.ExecutarComando(
            "DELETE FROM USUARIO_GRID WHERE CD_USUARIO = :CD_USUARIO AND TELA = :TELA AND COMPONENTE = :COMPONENTE", p);
    }
    // Reached only when the statement did not throw, so the copy matches what was stored.
    m_texto = Texto;
    m_lido = true;
}

}  // namespace tolv
