/*
 * Loads the user's record that opens a session and answers later questions about it: the user's
 * fields and the paths of the main, log and photo databases. CarregaVariaveisGlobais closes the
 * connections and fills cdsUser, from the portal's JSON by way of JSONParaDataPacket or, in
 * developer mode, from USUARIOS with paths that CaminhoConfig builds from an INI file. The getters
 * read cdsUser through Campo, or the developer-mode paths, so they belong after a load that
 * answered true.
 */
#include "shell/dm_conexao.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <stdexcept>

#include "common/modulos_sessao.h"
#include "core/host_info.h"
#include "framework/data/errors.h"
#include "framework/util/ini_file.h"
#include "shell/main_module.h"
#include "shell/server_module.h"
#include "framework/util/text.h"

namespace tolv {

using fw::data::ClientDataSet;
using fw::data::DataPacket;
using fw::data::FieldDef;
using fw::data::FieldType;
using fw::data::Value;
using fw::web::Json;

namespace {

//! A JSON value as text: strings as they are, null empty, anything else as written.
std::string TextoJson(const Json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_null()) return "";
    // Numbers and booleans come out unquoted, so 7 gives "7"; the replace handler substitutes
    // invalid UTF-8, where the default would throw.
    return v.dump(-1, ' ', false, Json::error_handler_t::replace);
}

//! A code of the users' table: digits only, 1 up to the largest integer.
bool CodigoValido(std::string_view s) {
    // Ten characters is the length of 2147483647, and ten digits fit in int64_t, so from_chars
    // cannot overflow: "9999999999" is parsed whole and then refused by the range test. Leading
    // zeros pass, as in "007".
    if (s.empty() || s.size() > 10) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    int64_t v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v >= 1 && v <= 2147483647;
}

//! Cuts `texto` right after its first "KVB" (compared in upper case).
std::string CortaAposKVB(const std::string& texto) {
    // The search runs on an upper-cased copy and the cut on the original, which keeps its letters:
    // "c:\Kvb\x" gives "c:\Kvb". A text without the mark comes back whole.
    const size_t p = fw::util::AsciiUpper(texto).find("KVB");
    return p == std::string::npos ? texto : texto.substr(0, p + 3);
}

std::string CriaPasta(const std::string& pasta) {
    std::error_code ec;
    // A folder that already exists is no error; the directory test also refuses a path where
    // something other than a folder stands.
    std::filesystem::create_directories(pasta, ec);
    if (ec || !std::filesystem::is_directory(pasta)) throw std::runtime_error("Não é possível criar o diretório: " + pasta);
    return pasta;
}

}  // namespace

DataPacket JSONParaDataPacket(const Json& Lista) {
    if (!Lista.is_array() || Lista.empty()) throw std::invalid_argument("empty array");
    if (!Lista[0].is_object()) throw std::invalid_argument("element is not an object");
    DataPacket out;
    // The first object alone fixes the columns. Keys that trim to the same name, such as "NOME"
    // and " NOME ", share one field.
    for (const auto& [chave, valor] : Lista[0].items()) {
        const std::string nome = fw::util::TrimBlanks(chave);
        const bool repetido = std::any_of(out.fields.begin(), out.fields.end(), [&](const FieldDef& d) { return d.name == nome; });
        if (repetido) continue;
        FieldDef d;
        d.name = nome;
        d.type = FieldType::String;
        d.size = 256;
        out.fields.push_back(std::move(d));
    }
    for (const Json& elemento : Lista) {
        if (!elemento.is_object()) throw std::invalid_argument("element is not an object");
        // The row is sized to the fields before its values are placed, so objects may list their
        // keys in another order; a key the first object lacked is dropped.
        fw::data::Row row(out.fields.size());
        for (const auto& [chave, valor] : elemento.items()) {
            const std::string nome = fw::util::TrimBlanks(chave);
            auto it = std::find_if(out.fields.begin(), out.fields.end(), [&](const FieldDef& d) { return d.name == nome; });
            if (it == out.fields.end()) continue;
            const std::string texto = fw::util::TrimBlanks(TextoJson(valor));
            row[size_t(it - out.fields.begin())] = texto.empty() ? Value() : Value(texto);
        }
        out.rows.push_back(std::move(row));
    }
    return out;
}

std::string CaminhoConfig(std::string_view Codigo, const std::string& arquivo_ini, const std::string& servidor_local) {
    fw::util::IniFile ini;
    try {
        ini = fw::util::IniFile::Load(arquivo_ini);
    } catch (const std::exception&) {
        // An unreadable file reads as a missing one: every key at its default.
    }
    // For example, "srv/3050:C:\QUORVANT\KVB\DADOS\WQB.FDB" splits at its first colon into server
    // "srv/3050" and a path; removing the 13 characters of "DADOS\WQB.FDB" and cutting after "KVB"
    // leave "C:\QUORVANT\KVB". With Windows separators, code "B" then gives
    // "srv/3050:C:\QUORVANT\KVB\DADOS\".
    const std::string banco = ini.Get("Conexao", "DataBase");
    const size_t dois_pontos = banco.find(':');
    std::string servidor = dois_pontos == std::string::npos ? "" : banco.substr(0, dois_pontos);
    std::string so = ini.Get("Conexao", "SO_Servidor", "WINDOWS");
    std::string caminho = dois_pontos == std::string::npos ? banco : banco.substr(dois_pontos + 1);
    caminho = fw::util::TrimBlanks(caminho.substr(0, 200));
    if (size_t p = caminho.find("DADOS\\WQB.FDB"); p != std::string::npos) caminho.erase(p, 13);
    std::string dir = ini.Get("Conexao", "Diretorio_Servidor");

    // A forward slash in the path overrides SO_Servidor, so the separators added below match the
    // path itself.
    if (caminho.find('/') != std::string::npos) so = "LINUX";
    if (servidor.empty()) servidor = servidor_local;
    caminho = caminho.empty() ? "C:\\QUORVANT\\KVB\\" : CortaAposKVB(caminho);
    if (!dir.empty()) dir = CortaAposKVB(dir);
    const std::string sep = so == "LINUX" ? "/" : "\\";

    const std::string codigo = fw::util::AsciiUpper(std::string(Codigo));
    if (codigo == "D") return dir + "\\";
    if (codigo == "B") return servidor + ":" + caminho + sep + "DADOS" + sep;
    if (codigo == "BF") return servidor + ":" + caminho + sep + "DADOS" + sep + "WQB_FOTOS.FDB";
    if (codigo == "BK") return caminho + sep;
    // The codes BKAD, DE and DI create their folder as a side effect, on the machine running this
    // program, and raise std::runtime_error when that fails.
    if (codigo == "BKAD") return CriaPasta(dir + "\\BCKP\\");
    if (codigo == "DE") return CriaPasta(dir + "\\EXPORTA\\");
    if (codigo == "DI") return CriaPasta(dir + "\\IMPORTA\\");
    if (codigo == "EXE") return !dir.empty() && dir.back() == '\\' ? dir : dir + "\\";
    return "";
}

// ---- TdmConexao -------------------------------------------------------------------------

TdmConexao::TdmConexao(fw::web::Session& s) : DataModule("dmConexao"), m_sessao(s) {
    cdsUser = AddDataSet("cdsUser");
}

bool TdmConexao::ModoDesign() const {
    // Without a server module the session counts as not in developer mode, so the record has to
    // come as JSON.
    const TuMM& mm = uMM(m_sessao);
    return mm.Servidor && mm.Servidor->ModoDesign();
}

bool TdmConexao::CarregaVariaveisGlobais(const std::string& strJSON) {
    // The connections read the session's paths again when they next connect.
    Tdm& d = dm(m_sessao);
    d.Conexao.Close();
    d.CnxFoto.Close();
    d.CnxLog.Close();

    cdsUser->Close();
    if (!ModoDesign()) {
        // With exceptions turned off, malformed or empty text comes back as a discarded value,
        // refused on the next line.
        const Json valor = Json::parse(strJSON, nullptr, false);
        if (valor.is_discarded() || !valor.is_array()) return false;
        try {
            cdsUser->LoadPacket(JSONParaDataPacket(valor));
        } catch (const std::exception&) {
            cdsUser->Close();
            return false;
        }
    } else {
        _DBCONEXAO = CaminhoConfig("B") + "WQB.FDB";
        _LGCONEXAO = CaminhoConfig("B") + "SYSTEM.DAT";
        _FTCONEXAO = CaminhoConfig("B") + "WQB_FOTOS.FDB";
        _DIRETORIO = CaminhoConfig("TD");
        // The paths must be in place before the query below, because the connections closed above
        // read them on connecting.
        TuMM& mm = uMM(m_sessao);
        mm.CAM_BANCO = _DBCONEXAO;
        mm.CAM_FOTOS = _FTCONEXAO;
        mm.CAM_LOG = _LGCONEXAO;
        // Checking first keeps std::stoi from throwing; an empty or invalid code falls back to
        // user 1.
        const int codigo = CodigoValido(_vCodUser) ? std::stoi(_vCodUser) : 1;
        d.cdsGet_Data->Close();
        d.cdsGet_Data->SetCommandText("SELECT * FROM USUARIOS WHERE CODIGO = :CODIGO");
        d.cdsGet_Data->Params() = fw::data::Params{{"CODIGO", Value(codigo)}};
        d.cdsGet_Data->OpenSetDataTo(*cdsUser);
        return cdsUser->Active() && !cdsUser->IsEmpty() && CodigoValido(getCODIGO());
    }
    if (!cdsUser->Active() || cdsUser->IsEmpty()) return false;
    cdsUser->First();
    // Checking the keys once here lets the getters for them run later without a missing-field
    // error; fields outside the list, such as CD_MEDICO, can still raise one.
    for (std::string_view chave : kChavesEntrega)
        if (!cdsUser->FindField(chave)) {
            cdsUser->Close();
            return false;
        }
    // EfetuaEntrega later hands this text to std::stoi, which throws on a non-number or on one
    // past int; this test rules out both.
    if (!CodigoValido(getCODIGO())) {
        cdsUser->Close();
        return false;
    }
    return true;
}

std::string TdmConexao::Campo(std::string_view nome) const {
    // A closed dataset is treated like a missing field, so reading before a load raises the same
    // error.
    fw::data::Field* f = cdsUser->Active() ? cdsUser->FindField(nome) : nullptr;
    if (!f) throw fw::data::DataSetError("cdsUser: Field '" + std::string(nome) + "' not found");
    return f->AsString();
}

std::string TdmConexao::Caminho(std::string_view nome) const {
    std::string s = Campo(nome);
    std::replace(s.begin(), s.end(), '|', '\\');
    return s;
}

std::string TdmConexao::getSECAOPAI() const { return ModoDesign() ? "" : Campo("SECAOPAI"); }

std::string TdmConexao::getCODIGO_CRIP() const {
    // EfetuaEntrega deciphers this value in both modes, so developer mode has to encipher the
    // plain CODIGO first.
    if (ModoDesign()) return uMM(m_sessao).CriptosDaSessao().criptoGeral.TextToCriptoBin(getCODIGO());
    return Campo("CODIGO_CRIP");
}

std::string TdmConexao::getCAMINHODB() const { return ModoDesign() ? _DBCONEXAO : Caminho("CAMINHODB"); }
std::string TdmConexao::getCAMINHOLOG() const { return ModoDesign() ? _LGCONEXAO : Caminho("CAMINHOLOG"); }
std::string TdmConexao::getCAMINHOFOTOS() const { return ModoDesign() ? _FTCONEXAO : Caminho("CAMINHOFOTOS"); }

std::string TdmConexao::CaminhoConfig(std::string_view Codigo) const {
    const TuMM& mm = uMM(m_sessao);
    // The folder is joined to "Config.ini" with nothing between them, so it must bring its own
    // closing separator.
    const std::string pasta = mm.Servidor ? mm.Servidor->PastaArquivos() : std::string();
    std::string host = NomeComputador();
    if (host.empty()) host = "localhost";
    return tolv::CaminhoConfig(Codigo, pasta + "Config.ini", host + "/3050");
}

TdmConexao& dmConexao(fw::web::Session& s) { return ModuloDaSessao<TdmConexao>(s); }
TdmConexao& dmConexao() { return dmConexao(SessaoAtual()); }

}  // namespace tolv
