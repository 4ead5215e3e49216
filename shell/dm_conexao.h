#pragma once
// The handed-over user: the portal opens the module with the user's record
// enciphered in the URL parameter `user`; this session data module keeps
// that record in `cdsUser` and reads its fields. In developer mode the
// record comes from the main database and the paths from Config.ini.

#include <string>
#include <string_view>

#include "framework/data/client_dataset.h"
#include "framework/data/data_module.h"
#include "framework/web/json.h"
#include "framework/web/session.h"

namespace tolv {

//! The keys of the record the module reads; a record lacking one is refused.
inline constexpr std::string_view kChavesEntrega[] = {"CODIGO",      "NOME",      "NOMECOMPLETO", "DE_CARGO",
                                                      "CODIGO_CRIP", "CAMINHODB", "CAMINHOLOG",   "CAMINHOFOTOS"};

//! The rows of a JSON array of objects as a data packet: one text field of
//! 256 characters per (trimmed) key of the first object; values trimmed,
//! an empty value stored as null. Throws std::invalid_argument for an empty
//! array or an element that is not an object.
fw::data::DataPacket JSONParaDataPacket(const fw::web::Json& Lista);

//! Developer-mode path resolution from an INI file's section "Conexao"
//! ("B": the databases' folder as host/port:path; "D", "BF", "BK", "BKAD",
//! "DE", "DI", "EXE" as the family's tools use them; any other code: "").
//! `servidor_local`: "host/3050" used when the file names no server.
std::string CaminhoConfig(std::string_view Codigo, const std::string& arquivo_ini, const std::string& servidor_local);

class TdmConexao : public fw::data::DataModule {
public:
    explicit TdmConexao(fw::web::Session& s);

    fw::data::ClientDataSet* cdsUser;  //!< the handed-over record, one text field per key

    std::string _DBCONEXAO;  //!< developer mode: main database
    std::string _LGCONEXAO;  //!< developer mode: log database
    std::string _DIRETORIO;  //!< developer mode: server folder
    std::string _FTCONEXAO;  //!< developer mode: photo database
    std::string _vCodUser;   //!< developer mode: user code; nothing sets it

    //! Loads the record from the deciphered hand-over (or, in developer mode,
    //! from the main database). True when `cdsUser` has a record holding
    //! every key the module reads and an integer CODIGO above 0; anything
    //! else (no JSON, not an array, no object, a missing key) leaves it
    //! closed and answers false.
    bool CarregaVariaveisGlobais(const std::string& strJSON);

    //! Fields of the record as text; throw fw::data::DataSetError for a field the record lacks.
    std::string getCODIGO() const { return Campo("CODIGO"); }
    std::string getNOME() const { return Campo("NOME"); }
    std::string getNOMECOMPLETO() const { return Campo("NOMECOMPLETO"); }
    std::string getCD_MEDICO() const { return Campo("CD_MEDICO"); }
    std::string getCD_PERFIL() const { return Campo("CD_PERFIL"); }
    std::string getCD_PROF() const { return Campo("CD_PROF"); }
    std::string getDE_CARGO() const { return Campo("DE_CARGO"); }
    std::string getPERMITE_PUBLICAR_REL() const { return Campo("PERMITE_PUBLICAR_REL"); }
    //! Empty in developer mode.
    std::string getSECAOPAI() const;
    //! In developer mode: CODIGO in the cipher's binary form under criptoGeral's key.
    std::string getCODIGO_CRIP() const;
    //! The paths with every "|" read as "\"; the Config.ini paths in developer mode.
    std::string getCAMINHODB() const;
    std::string getCAMINHOLOG() const;
    std::string getCAMINHOFOTOS() const;

    //! CaminhoConfig over the files folder's Config.ini.
    std::string CaminhoConfig(std::string_view Codigo) const;

private:
    std::string Campo(std::string_view nome) const;
    std::string Caminho(std::string_view nome) const;
    bool ModoDesign() const;

    fw::web::Session& m_sessao;
};

//! The session's TdmConexao (made on first use).
TdmConexao& dmConexao();
TdmConexao& dmConexao(fw::web::Session& s);

}  // namespace tolv
