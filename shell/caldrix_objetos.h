#pragma once
// The objects that travel to and from the document-flow service: a file to
// upload, a folder, a registry (the service's container of folders for one
// record of a client system) and a person. Each serialises to the service's
// member names, in field order; members it lacks stay zero or empty.

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace tolv {

//! An object of the caller sent as it is (a process or a step).
class TCaldrixObjeto {
public:
    virtual ~TCaldrixObjeto() = default;
    virtual nlohmann::ordered_json ParaJson() const = 0;
};

//! A step of a process: it names the process it belongs to.
class TCaldrixTramite : public TCaldrixObjeto {
public:
    virtual int64_t Fluxo() const = 0;
};

struct TCaldrixFilesArquivo {
    std::string Download = "S";
    std::string Alterar = "S";
    std::string Excluir = "S";
    int16_t Status = 0;
    std::string ContentType = "application/pdf";
    int64_t Pasta = 0;
    std::string Descricao;
    std::string Ocerizar = "S";
    std::string Assinar = "N";
    std::string Arquivo;  //!< path of the local file; not serialised

    nlohmann::ordered_json ParaJson() const;
};

struct TCaldrixFilesPasta {
    //! "DD/MM/YYYY - HH:NN:SS" of the moment it was made.
    std::string Descricao = DescricaoAgora();
    int64_t Cadastro = 0;
    std::string Raiz = "N";
    std::string Alterar = "S";
    std::string Excluir = "S";
    std::string Abrir = "S";
    std::string Criar = "S";
    std::string Upload = "S";

    nlohmann::ordered_json ParaJson() const;
    static std::string DescricaoAgora();
};

struct TCaldrixFilesCadastro {
    std::string Tabela;
    std::string Sistema = "QJT";
    std::string Origem;
    int64_t Id = 0;  //!< not serialised

    nlohmann::ordered_json ParaJson() const;
};

struct TCaldrixPessoa {
    int64_t Id = 0;
    int16_t Tipo = 0;
    std::string Documento;
    std::string Nome;
    int16_t Status = 0;
    int64_t IdUsuario = 0;  //!< from the user lookup's "id_usr"; not serialised
    std::string Login;      //!< from "login_usr"; not serialised

    nlohmann::ordered_json ParaJson() const;
    static TCaldrixPessoa DeJson(const nlohmann::json& j);
};

}  // namespace tolv
