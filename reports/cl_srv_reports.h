#pragma once
// Client of two programs of the product family that run beside the module:
// the report server "zoredovadi" and the PDF converter "Movex". Each is
// started with one argument, the call's parameters as a JSON array of one
// object, enciphered (report server) or scrambled (converter) into hex
// digits. The programs are run with an argument vector, never through a
// command interpreter. No screen of the module reaches them.
//
//   std::string r;
//   TclRep::getMovex(pasta, {{"ArqOrigem", pdf}, {"ArqDestino", doc}, {"Tipo", "DOC"}}, r, true);
//   if (r == "OK") ...

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace tolv {

//! The converter's operations.
enum class _movex { DOC, XLS, TXT, HTML, PDF, MERGE, COMPRESS };

//! The key the converter's parameters are scrambled with.
inline constexpr std::string_view kChaveMovex = "plover81570423";
//! The key of the report server's cipher.
inline constexpr std::string_view kChaveSrvReports = "PEXWADUNTOR";
//! The report server's folder in the developer mode.
inline constexpr std::string_view kPastaSrvReportsDesign = "C:\\Quorvant\\VOREVO\\";
//! How long a call waits for a program before it is stopped: a program
//! that hangs must not hold the user's request for ever.
inline constexpr std::chrono::minutes kTempoMaximoPrograma{5};

class TclRep {
public:
    //! "DOC", "XLS", "TXT", "HTML", "PDF", "MERGE", "COMPRESS".
    static std::string getTipo(_movex Tipo);
    //! Starts the report server of the folder in Parametros["caminho"]
    //! (outside the developer mode); waits for it when `Esperar`. Throws
    //! when there is no "caminho".
    static void getSrvReports(const nlohmann::json& Parametros, bool Esperar);
    //! Starts the converter of folder `Caminho`; `Resultado` is "OK" when
    //! its output begins with "ok" in any case, else its trimmed output
    //! ("" when it could not run or said nothing).
    static void getMovex(const std::string& Caminho, const nlohmann::json& Parametros, std::string& Resultado,
                         bool Esperar);

    //! The program file of base name `Base` ("Movex") in folder `Pasta`
    //! (ending with a delimiter) to start: the copy named after the file's
    //! version digits, made when missing; in the developer mode the file itself.
    static std::string Executavel(const std::string& Pasta, std::string_view Base, bool Desenvolvedor);
    //! A folder as the callers write it: double quotes and "\\?\" prefixes
    //! taken out, doubled backslashes made single.
    static std::string LimpaPasta(std::string Pasta);
};

//! Runs a program (argument vector, `Comando[0]` a path) in folder `Pasta`;
//! with `Esperar` its output goes to `Saida` and the call returns when it
//! ends (or is stopped after kTempoMaximoPrograma); otherwise it returns at
//! once. False when the program could not be started.
bool ExecutaProcesso(const std::vector<std::string>& Comando, const std::string& Pasta, std::string& Saida,
                     bool Esperar);

//! Each UTF-16 code of `Texto` XOR the code of `Chave` at the same position
//! (the key repeated), written as upper-case hex of at least two digits.
std::string EmbaralhaHex(std::string_view Texto, std::string_view Chave);

}  // namespace tolv
