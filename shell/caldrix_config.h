#pragma once
// The document-flow service's process-wide settings: its base address and
// the one pair of access tokens every session of the process shares. The
// address comes from the configuration ([Servicos] Documentos); an empty
// address turns the client off. Reads and writes are guarded, since
// sessions run on several threads at once.

#include <mutex>
#include <stdexcept>
#include <string>

namespace tolv {

//! A reply of the document-flow service that lacks what the client reads,
//! or a check of the client itself.
class ErroCaldrix : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TCaldrixConfig {
public:
    //! The process's one instance (made on first use, thread-safe).
    static TCaldrixConfig& GetInstance();

    //! Scheme and host, no trailing "/"; empty: the client is off.
    std::string BaseURL() const;
    void SetBaseURL(std::string url);
    //! "Bearer " + the token, as sent in the Authorization header; empty when none.
    std::string AccessToken() const;
    void SetAccessToken(std::string token);
    std::string RefreshToken() const;
    void SetRefreshToken(std::string token);
    //! A base address is configured.
    bool Ativo() const;

private:
    TCaldrixConfig() = default;

    mutable std::mutex m_mutex;
    std::string m_base_url;
    std::string m_access_token;
    std::string m_refresh_token;
};

//! The login handshake's reply: both tokens, each stored with "Bearer ".
class TCaldrixToken {
public:
    const std::string& Access() const { return m_access; }
    //! Stores "Bearer " + the raw token.
    void SetAccess(std::string_view token) { m_access = "Bearer " + std::string(token); }
    const std::string& Refresh() const { return m_refresh; }
    void SetRefresh(std::string_view token) { m_refresh = "Bearer " + std::string(token); }

private:
    std::string m_access;
    std::string m_refresh;
};

}  // namespace tolv
