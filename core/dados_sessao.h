#pragma once
// What the data core needs of the session main module: the logged user,
// the database paths, the version texts it records, and the open save
// transactions. The session main module of the shell holds one of these
// per session and fills it at login.

#include <string>

#include "framework/data/firebird/database.h"

namespace tolv {

struct DadosSessao {
    std::string US_CODIGO;                  //!< logged user's code
    std::string US_LOGIN;                   //!< logged user's login name (audit rows)
    std::string KVB_MODULO = "TOLVARINDA";  //!< module name of the entry and exit rows
    std::string CAM_BANCO;                  //!< main database path (host/port:path or a file)
    std::string CAM_LOG;                    //!< log database path
    std::string CAM_FOTOS;                  //!< photo database path
    std::string FB_Versao_Conexao;          //!< server version text, set at each main connect
    std::string FB_Versao_Banco;            //!< engine that made the main database file
    bool _Continua = false;
    bool _GravaLog = false;
    bool _Auxiliar = false;
    //! The open save transaction of the main connection; inactive between saves.
    fw::data::fb::Transaction TD;
    //! The photo database's part of the same save, ended with TD.
    fw::data::fb::Transaction TDFoto;
};

}  // namespace tolv
