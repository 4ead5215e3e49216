#pragma once
// The session main module: the session's shared record (logged user, module
// name, database paths, cache folder, the open save transaction). One per
// web session, made when the session starts, before its data modules;
// reached through `uMM`.

#include <memory>
#include <string>

#include "common/cripto.h"
#include "core/dados_sessao.h"
#include "framework/web/session.h"

namespace tolv {

class TReportClass;
class TUniServerModule;

//! The data core's part (user code and login, paths, versions, TD) comes
//! from DadosSessao; the rest is the shell's.
class TuMM : public DadosSessao {
public:
    explicit TuMM(fw::web::Session& s);
    TuMM(const TuMM&) = delete;
    TuMM& operator=(const TuMM&) = delete;

    bool _IntegradoCaldrix = false;  //!< nothing sets it
    std::string _UrlCaldrix;         //!< nothing sets it

    std::string US_NOME;         //!< full name (hand-over NOMECOMPLETO)
    std::string US_SENHA;        //!< nothing sets it
    std::string US_CARGO;        //!< role (DE_CARGO)
    std::string US_AUTORIZADO;
    std::string US_CODIGO_CRIP;  //!< the hand-over's CODIGO_CRIP deciphered
    std::string KVB_HOST;
    std::string KVB_FOTO;        //!< an empty memory buffer; nothing uses it
    std::string KVB_DROV;
    std::string KVB_WSDROV;
    std::string KVB_REPORTS;     //!< nothing sets it
    std::string CAM_SESSAO;      //!< the session's cache folder
    //! The session's report object, made by the main page on the cache folder.
    //! Shared only because its class lives in the reports layer above.
    std::shared_ptr<TReportClass> _REL;

    //! The process's server module (settings, developer mode); set when the
    //! session starts, null in sessions made without one (tests).
    const TUniServerModule* Servidor = nullptr;
    //! The session's four cipher instances, keyed from the configuration.
    std::unique_ptr<Criptos> criptos;
    //! The cipher instances; throws std::logic_error before the session start set them.
    Criptos& CriptosDaSessao() const;

    //! The web session this module belongs to.
    fw::web::Session& Sessao() const { return m_sessao; }

private:
    fw::web::Session& m_sessao;
};

//! The running session's main module (made on first use).
TuMM& uMM();
TuMM& uMM(fw::web::Session& s);

}  // namespace tolv
