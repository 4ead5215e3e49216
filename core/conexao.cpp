#include "core/conexao.h"
#include <algorithm>

namespace tolv {

void ConexaoBanco::Open() {
    if (Connected()) return;
    if (BeforeConnect) BeforeConnect(*this);
    m_att = m_pool ? fw::data::fb::Attachment::Connect(m_params, *m_pool) : fw::data::fb::Attachment::Connect(m_params);
    if (AfterConnect) AfterConnect(*this);
}

void ConexaoBanco::Close() {
    if (Connected()) m_att.Disconnect();
}

void ConexaoBanco::FechaSePerdida(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const fw::data::fb::DatabaseError& erro) {
        if (!erro.IsConnectionLost()) return;
        Close();
        // The pool's other attachments to it are lost with this one.
        if (m_pool) m_pool->Discard(m_params.database);
    } catch (...) {
    }
}

fw::data::fb::Attachment& ConexaoBanco::Banco() {
    Open();
    return m_att;
}

}  // namespace tolv

namespace tolv {

PartesCaminho DivideCaminho(std::string_view caminho) {
    PartesCaminho p;
    const size_t colon = caminho.find(':');
    const size_t slash = caminho.find('/');
    p.DataBase = std::string(colon == std::string_view::npos ? caminho : caminho.substr(colon + 1));
    const std::string_view before = colon == std::string_view::npos ? caminho : caminho.substr(0, colon);
    p.Server = slash == std::string_view::npos ? std::string() : std::string(before.substr(0, std::min(before.size(), slash)));
    p.Port = std::string(slash == std::string_view::npos ? caminho.substr(0, 4) : caminho.substr(slash + 1, 4));
    return p;
}

}  // namespace tolv
