/*
 * Builds the argument for two external programs and runs them. Each request is wrapped in a
 * one-element JSON array, turned into hex text and handed over as the single argument. Executa
 * joins the steps: Executavel picks the file name, then ExecutaProcesso runs it in its own folder
 * and gives back the output. Whether the session's server is in design mode decides which file is
 * started and, for the report server, also which folder is used.
 */
#include "reports/cl_srv_reports.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <filesystem>
#include <stdexcept>

#include "common/cripto.h"
#include "common/text_helpers.h"
#include "framework/util/child_process.h"
#include "framework/util/text.h"
#include "framework/web/session.h"
#include "shell/main_module.h"
#include "shell/server_module.h"
#include "shell/versao.h"

namespace tolv {

namespace fs = std::filesystem;

namespace {

//! The developer mode of the running session's server.
bool Desenvolvedor() {
    // The session is checked before uMM() is asked for its server; without one the answer is
    // false, so the versioned copy of a program is used.
    if (!fw::web::Session::Current()) return false;
    const TUniServerModule* s = uMM().Servidor;
    return s && s->ModoDesign();
}

void Substitui(std::string& t, std::string_view de, std::string_view para) {
    // The search resumes after the inserted text, so a replacement is not scanned again: four
    // backslashes in a row become two, not one. An empty search text must not be passed, as it
    // matches everywhere.
    for (size_t p = t.find(de); p != std::string::npos; p = t.find(de, p + para.size())) t.replace(p, de.size(), para);
}

//! Starts a program of a folder with its one argument.
std::string Executa(const std::string& pasta, std::string_view base, const std::string& argumento, bool esperar) {
    const std::string exe = TclRep::Executavel(pasta, base, Desenvolvedor());
    std::string saida;
    // A failed start is logged, not thrown, so callers learn of it only through the returned text.
    if (!ExecutaProcesso({pasta + Trim(exe), argumento}, pasta, saida, esperar))
        spdlog::warn("{}{} não pôde ser executado", pasta, exe);
    return saida;
}

}  // namespace

std::string TclRep::getTipo(_movex Tipo) {
    switch (Tipo) {
    case _movex::DOC: return "DOC";
    case _movex::XLS: return "XLS";
    case _movex::TXT: return "TXT";
    case _movex::HTML: return "HTML";
    case _movex::PDF: return "PDF";
    case _movex::MERGE: return "MERGE";
    case _movex::COMPRESS: return "COMPRESS";
    }
    return {};
}

std::string TclRep::LimpaPasta(std::string Pasta) {
    Substitui(Pasta, "\"", "");
    // The prefix has to go before doubled backslashes are reduced; afterwards its leading pair
    // would be single and no longer match.
    Substitui(Pasta, "\\\\?\\", "");
    Substitui(Pasta, "\\\\", "\\");
    return Pasta;
}

std::string TclRep::Executavel(const std::string& Pasta, std::string_view Base, bool Desenvolvedor) {
    const std::string original = std::string(Base) + ".exe";
    if (Desenvolvedor) return original;
    // With base Movex and version digits 1234 the name is Movex1234.exe. Without digits it equals
    // the original name and no copy is made.
    const std::string versionado = std::string(Base) + ApenasNumeros(VersaoArquivo(Pasta + original)) + ".exe";
    std::error_code ec;
    // An existing copy is left alone, even one that appears between the check and the copy.
    if (versionado != original && !fs::exists(Pasta + versionado, ec))
        fs::copy_file(Pasta + original, Pasta + versionado, fs::copy_options::skip_existing, ec);
    return versionado;
}

void TclRep::getSrvReports(const nlohmann::json& Parametros, bool Esperar) {
    const std::string texto = nlohmann::json::array({Parametros}).dump();
    const std::string cifrado = TEvCriptografa(std::string(kChaveSrvReports)).TextToCriptoHex(texto);
    std::string pasta;
    if (Desenvolvedor()) {
        pasta = std::string(kPastaSrvReportsDesign);
    } else {
        if (!Parametros.is_object() || !Parametros.contains("caminho"))
            throw std::runtime_error("Parâmetros do servidor de relatórios sem \"caminho\".");
        // dump() gives the JSON form of the text, in quotes and with each backslash doubled;
        // LimpaPasta turns that back into a plain path.
        pasta = LimpaPasta(Parametros["caminho"].dump());
    }
    Executa(pasta, "zoredovadi", cifrado, Esperar);
}

void TclRep::getMovex(const std::string& Caminho, const nlohmann::json& Parametros, std::string& Resultado,
                      bool Esperar) {
    const std::string texto = nlohmann::json::array({Parametros}).dump();
    const std::string saida = Trim(Executa(LimpaPasta(Caminho), "Movex", EmbaralhaHex(texto, kChaveMovex), Esperar));
    // An output of "Ok 3" gives "OK", while "Erro 3" is returned whole. Without waiting no output
    // is collected, so the result is empty.
    Resultado = fw::util::AsciiUpper(saida.substr(0, 2)) == "OK" ? "OK" : saida;
}

bool ExecutaProcesso(const std::vector<std::string>& Comando, const std::string& Pasta, std::string& Saida,
                     bool Esperar) {
    Saida.clear();
    fw::util::ProgramOptions opcoes;
    opcoes.folder = Pasta;
    opcoes.wait = Esperar;
    opcoes.limit = kTempoMaximoPrograma;
    const fw::util::ProgramResult r = fw::util::RunProgram(Comando, opcoes);
    if (Esperar) Saida = r.output;
    return r.started;
}

std::string EmbaralhaHex(std::string_view Texto, std::string_view Chave) {
    const std::u16string texto = ParaUtf16(Texto), chave = ParaUtf16(Chave);
    std::string out;
    out.reserve(texto.size() * 2);
    for (size_t i = 0; i < texto.size(); ++i) {
        // Text "AB" with key "1" gives "7073": 41 xor 31 is 70 and 42 xor 31 is 73, all in hex.
        // The test for an empty key avoids a modulo by zero.
        const unsigned c = chave.empty() ? 0u : chave[i % chave.size()];
        out += fmt::format("{:02X}", unsigned(texto[i]) ^ c);
    }
    return out;
}

}  // namespace tolv
