/*
 * Keeps the service's address and tokens for the whole process behind one mutex. Getters return
 * copies made under the lock, so a caller's text stays valid while another thread stores a new
 * one.
 */
#include "shell/caldrix_config.h"

namespace tolv {

TCaldrixConfig& TCaldrixConfig::GetInstance() {
    static TCaldrixConfig instancia;
    return instancia;
}

std::string TCaldrixConfig::BaseURL() const {
    std::lock_guard lock(m_mutex);
    return m_base_url;
}

// Mixed endings go too: "host/ /" becomes "host", and a text of slashes and blanks alone becomes
// empty, which makes Ativo false.
void TCaldrixConfig::SetBaseURL(std::string url) {
    while (!url.empty() && (url.back() == '/' || url.back() == ' ')) url.pop_back();
    std::lock_guard lock(m_mutex);
    m_base_url = std::move(url);
}

std::string TCaldrixConfig::AccessToken() const {
    std::lock_guard lock(m_mutex);
    return m_access_token;
}

void TCaldrixConfig::SetAccessToken(std::string token) {
    std::lock_guard lock(m_mutex);
    m_access_token = std::move(token);
}

std::string TCaldrixConfig::RefreshToken() const {
    std::lock_guard lock(m_mutex);
    return m_refresh_token;
}

void TCaldrixConfig::SetRefreshToken(std::string token) {
    std::lock_guard lock(m_mutex);
    m_refresh_token = std::move(token);
}

bool TCaldrixConfig::Ativo() const {
    std::lock_guard lock(m_mutex);
    return !m_base_url.empty();
}

}  // namespace tolv
