#pragma once
// The document-flow service's operations. The user administration changes a
// linked user's password there (AlterarSenha); the rest is the service's
// whole client, reached by nothing else in this module yet. Every operation
// makes its own requests on the configured address and the shared tokens
// (shell/caldrix_request.h) and answers failure with 0, false or nullopt;
// replies that lack what it reads, and its own checks, raise ErroCaldrix.
// Objects passed to an operation are given to it (taken by value).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "shell/caldrix_config.h"
#include "shell/caldrix_objetos.h"

namespace tolv {

class TCaldrixFiles {
public:
    //! Multipart upload of the local file `Arquivo.Arquivo` with its description;
    //! the reply's "cod_pas_arq" on 200, 201 or 204, else 0. A missing file raises.
    int64_t EnviarArquivo(TCaldrixFilesArquivo Arquivo);
    //! Under the registry's root folder; the new folder's "cod_pas", else 0.
    int64_t CriarPasta(TCaldrixFilesPasta Pasta);
    //! The new registry's "cod_cad", else 0.
    int64_t CriarCadastro(TCaldrixFilesCadastro Cadastro);
    bool AlterarCadastro(TCaldrixFilesCadastro Cadastro);

private:
    //! The registry's root folder ("cod_pas" of the first of its folders with raiz_pas S), else 0.
    int64_t PastaRaizCadastro(int64_t IdCadastro);
};

class TCaldrix {
public:
    static std::unique_ptr<TCaldrix> New() { return std::make_unique<TCaldrix>(); }

    //! Unread items of the inbox; 0 on failure.
    int64_t ContarNaoLidos();
    //! The photo of the token's user appended to `Destino`; false leaves it untouched.
    bool BaixarFotoUsuario(std::string& Destino);
    std::optional<nlohmann::json> ConsultarFluxo(int64_t Id);
    //! The new process's "id_fxo"; 0 on failure.
    int64_t CriarFluxo(std::unique_ptr<TCaldrixObjeto> Fluxo);
    //! Raises for a missing step or one without a process.
    bool EnviarTramite(std::unique_ptr<TCaldrixTramite> Tramite);
    TCaldrixFiles& Files() { return m_files; }
    //! True only when the service answered 204.
    bool AlterarSenha(const std::string& Senha, int64_t IdUsuario);
    std::optional<TCaldrixPessoa> ConsultarPessoa(const std::string& Documento);
    //! The handshake: both tokens stored in the configuration and returned.
    std::optional<TCaldrixToken> Login(const std::string& Usuario, const std::string& Senha,
                                       const std::string& Sistema);
    bool SistemaAutorizado(const std::string& Sigla, int64_t IdUsuario);
    bool AutorizarSistema(const std::string& Sigla, int64_t IdUsuario);

private:
    TCaldrixFiles m_files;
};

//! HMAC-SHA1 of `mensagem` under `chave`, in 40 lower-case hex digits.
std::string AssinaturaCaldrix(const std::string& chave, const std::string& mensagem);

}  // namespace tolv
