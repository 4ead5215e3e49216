#pragma once
// Archives of report layouts: packing files into a password-protected 7z
// archive for download and unpacking an uploaded one into a working folder,
// plus a plain zip of files and folders. The work is done by the `7zz`
// program, run with an argument vector, never through a shell.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolv {

//! The password of layout archives; archives exchanged between
//! installations must be made and opened with the same one.
inline constexpr std::string_view kSenhaArquivos7z = "qamvotelbruxny";

//! Packs the listed files into a new 7z archive `Destino`, each under its
//! bare file name, at the highest compression level. False on any error (a
//! missing file, say); an archive already at `Destino` is then left as it was.
bool CompactaArquivos7z(const std::vector<std::string>& Arquivos, const std::string& Destino, bool UsaSenha);

//! One member of an archive, as stored in it.
struct MembroArquivo7z {
    std::string nome;      //!< path inside the archive
    uint64_t tamanho = 0;  //!< bytes once extracted
    bool pasta = false;
    bool especial = false; //!< a link or device
};
//! The members of an archive without extracting anything; nullopt on any
//! error, with the reason for the user in `Erro` (a wrong password, say).
std::optional<std::vector<MembroArquivo7z>> ListaArquivo7z(const std::string& Arquivo, bool UsaSenha,
                                                          std::string* Erro = nullptr);

//! Extracts the whole archive `Arquivo` into folder `Pasta` (made when
//! missing), with the paths stored in it. Nothing is written outside
//! `Pasta`: an archive with a member whose path is absolute or climbs out
//! with "..", or with a link or device, is refused before anything is
//! written. False on any error, with the reason for the user in `Erro`
//! (a wrong password, say) when given.
bool DescompactaArquivo7z(const std::string& Arquivo, const std::string& Pasta, bool UsaSenha,
                          std::string* Erro = nullptr);

//! The last folder name of a path: «C:\a\b\» and «/a/b» give "b", «C:\» gives "".
std::string UltimaPasta(std::string_view Caminho);

//! Packs files (under their bare names) and folders (their whole content
//! under a folder of their own last name) into a new zip archive `Destino`,
//! without password. Throws on any error.
void CompactaItens7z(const std::vector<std::string>& Itens, const std::string& Destino);

}  // namespace tolv
