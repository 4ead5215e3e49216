/*
 * Packs, lists and unpacks archives by running the 7zz program and reading its exit code and text
 * output. Packing writes to a temporary name beside the target and renames it only on success, so
 * a failed run leaves an existing archive alone. Unpacking goes in stages: list and check the
 * members, extract into a private folder inside the target, check what landed on disk, then merge
 * it into place. Failures are turned into a short reason for the user, while the tool's own words
 * go to the log. Most entry points report failure by their return value; the plain zip one throws.
 */
#include "common/arquivos_7z.h"

#include <spdlog/spdlog.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "framework/util/child_process.h"

namespace tolv {

namespace fs = std::filesystem;

namespace {

constexpr const char* kPrograma = "7zz";

//! A name beside `destino` that does not exist yet, for writing before the rename.
fs::path NomeTemporario(const fs::path& destino) {
    // The process id separates processes and the atomic counter separates threads, so two
    // concurrent calls do not get the same name. For "/x/a.7z" the result looks like
    // "/x/a.7z.tmp123-0". Staying in the same folder keeps the later rename within one file
    // system.
    static std::atomic<unsigned> contador{0};
    for (;;) {
        fs::path p = destino;
        p += ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(contador++);
        std::error_code ec;
        if (!fs::exists(p, ec)) return p;
    }
}

//! Common switches: no progress lines, no questions, names never taken as wildcards.
std::vector<std::string> Comando(std::string acao) { return {kPrograma, std::move(acao), "-bd", "-y", "-spd"}; }

//! The tool's error lines, for the log.
std::string LinhasErro(const std::string& saida) {
    std::string out;
    size_t p = 0;
    while (p < saida.size()) {
        size_t fim = saida.find('\n', p);
        // The last line may lack a newline; it then ends where the text does. p moves past the end
        // afterwards, which stops the loop.
        if (fim == std::string::npos) fim = saida.size();
        const std::string_view linha(saida.data() + p, fim - p);
        if (linha.find("ERROR") != std::string_view::npos || linha.find("Error") != std::string_view::npos ||
            linha.find("archive") != std::string_view::npos) {
            if (!out.empty()) out += " | ";
            out += linha;
        }
        p = fim + 1;
    }
    return out;
}

// Case-insensitive search, since the tool's capitals vary between messages. Bytes go through
// unsigned char because tolower is undefined for negative values, which accented UTF-8 text would
// give.
bool Contem(const std::string& texto, std::string_view parte) {
    const auto minuscula = [](unsigned char c) { return char(std::tolower(c)); };
    std::string t(texto), q(parte);
    std::transform(t.begin(), t.end(), t.begin(), minuscula);
    std::transform(q.begin(), q.end(), q.begin(), minuscula);
    return t.find(q) != std::string::npos;
}

//! The reason a run of the program on `arquivo` failed, for the user. The
//! tool's own words name server paths: they go to the log only.
std::string MotivoFalha(const fw::util::ProgramResult& r, std::string_view arquivo) {
    // Checked first, because a program that did not start has no exit code or output to interpret.
    // The remaining cases are all logged before one is chosen.
    if (!r.started) return "O programa de compactação não está instalado no servidor.";
    spdlog::warn("7zz sobre {}: código {}{}: {}", arquivo, r.exit_code, r.timed_out ? " (tempo esgotado)" : "",
                 LinhasErro(r.output));
    if (r.timed_out) return "A descompactação demorou demais e foi interrompida.";
    // Must come before the damage wordings. For an encrypted member the tool can print "Data Error
    // in encrypted file. Wrong password?", which matches "data error" too and would be reported as
    // a damaged archive.
    if (Contem(r.output, "wrong password")) return "A senha do arquivo compactado não confere.";
    // The tool's wordings for a damaged archive, then for a file that is none.
    for (const char* dano : {"unexpected end of archive", "headers error", "data error", "crc failed",
                             "there are data after the end of archive", "unsupported method"})
        if (Contem(r.output, dano)) return "O arquivo compactado está danificado.";
    for (const char* outro : {"can not open the file as", "cannot open the file as", "is not archive"})
        if (Contem(r.output, outro)) return "O arquivo enviado não é um arquivo compactado válido.";
    return "Não foi possível descompactar o arquivo.";
}

//! A member name that would land outside the target folder.
bool ForaDaPasta(std::string_view nome) {
    // An empty name is refused as well, since it names no member inside the folder.
    if (nome.empty()) return true;
    if (nome[0] == '/' || nome[0] == '\\') return true;
    if (nome.size() >= 2 && nome[1] == ':') return true;  // a drive letter
    size_t inicio = 0;
    // Runs one step past the last character so that the final component is tested too. Both
    // slashes separate, whatever the platform: "a/../b" and "a\.." are refused, while "a..b/c"
    // passes because no whole component is "..".
    for (size_t i = 0; i <= nome.size(); ++i) {
        if (i == nome.size() || nome[i] == '/' || nome[i] == '\\') {
            if (nome.substr(inicio, i - inicio) == "..") return true;
            inicio = i + 1;
        }
    }
    return false;
}

//! Members of the technical listing ("-slt"): name, attributes text, size, folder mark.
struct Membro {
    std::string nome;
    std::string atributos;
    uint64_t tamanho = 0;
    bool pasta = false;
};
// Reads the listing line by line. A "Path" line opens a new member and the other fields go to the
// latest one, so they count only after a path has been seen.
std::vector<Membro> Membros(const std::string& saida) {
    std::vector<Membro> out;
    // The row of dashes ends the block about the archive itself, which has a "Path" line of its
    // own. Starting after it keeps the archive from being listed as a member. The 12 is the length
    // of the marker: ten dashes and two newlines.
    const size_t inicio = saida.find("\n----------\n");
    if (inicio == std::string::npos) return out;
    size_t p = inicio + 12;
    while (p < saida.size()) {
        size_t fim = saida.find('\n', p);
        if (fim == std::string::npos) fim = saida.size();
        std::string_view linha(saida.data() + p, fim - p);
        if (!linha.empty() && linha.back() == '\r') linha.remove_suffix(1);
        if (linha.starts_with("Path = ")) out.push_back({std::string(linha.substr(7)), {}});
        else if (linha.starts_with("Attributes = ") && !out.empty()) out.back().atributos = linha.substr(13);
        else if (linha.starts_with("Size = ") && !out.empty()) out.back().tamanho = std::strtoull(std::string(linha.substr(7)).c_str(), nullptr, 10);
        else if (linha.starts_with("Folder = ") && !out.empty()) out.back().pasta = linha.substr(9) == "+";
        p = fim + 1;
    }
    return out;
}

//! The Unix kind letter of an attributes text ("A -rw-r--r--" gives '-'); 0 when absent.
char TipoUnix(std::string_view atributos) {
    // "D drwxr-xr-x" gives 'd' and "A lrwxrwxrwx" gives 'l'. Attributes with no Unix part, such as
    // "A", have no space and give 0, which callers treat as an ordinary member.
    const size_t espaco = atributos.find(' ');
    if (espaco == std::string_view::npos || espaco + 1 >= atributos.size()) return 0;
    return atributos[espaco + 1];
}

//! Moves the content of `de` into `para`, merging folders and replacing files.
void Junta(const fs::path& de, const fs::path& para) {
    fs::create_directories(para);
    for (const auto& e : fs::directory_iterator(de)) {
        const fs::path alvo = para / e.path().filename();
        // is_directory follows links, so the link test is needed to have a link moved as itself
        // instead of being walked into.
        if (e.is_directory() && !e.is_symlink()) {
            std::error_code ec;
            // symlink_status looks at the target without following it. A link standing there is
            // replaced by the new folder; merging through it would write wherever it points.
            if (fs::is_directory(fs::symlink_status(alvo, ec))) {
                Junta(e.path(), alvo);
                continue;
            }
            fs::remove_all(alvo, ec);
        } else {
            std::error_code ec;
            // A file cannot be renamed over a folder, so a folder of the same name goes first,
            // with everything in it.
            if (fs::is_directory(fs::symlink_status(alvo, ec))) fs::remove_all(alvo);
        }
        // Replaces an existing file in one step. Rename works only within one file system, which
        // is why the working folder is made inside the target.
        fs::rename(e.path(), alvo);
    }
}

//! Removes a folder and everything in it when it goes out of scope.
struct PastaTemporaria {
    fs::path caminho;
    ~PastaTemporaria() {
        // The error code overload keeps the destructor from throwing, which during another
        // exception would end the program.
        std::error_code ec;
        if (!caminho.empty()) fs::remove_all(caminho, ec);
    }
};

}  // namespace

bool CompactaArquivos7z(const std::vector<std::string>& Arquivos, const std::string& Destino, bool UsaSenha) {
    try {
        auto args = Comando("a");
        // The type is stated because the temporary name ends in something like ".tmp123-0" and
        // gives the tool no extension to go by.
        args.insert(args.end(), {"-t7z", "-mx=9"});
        if (UsaSenha) args.push_back("-p" + std::string(kSenhaArquivos7z));
        const fs::path destino = fs::absolute(Destino);
        // The "a" action adds to an archive that already exists. A name not in use makes it start
        // a new one, so old members of `Destino` do not carry over.
        const fs::path temporario = NomeTemporario(destino);
        // Ends the switches: whatever follows is taken as a name even if it begins with a dash.
        args.push_back("--");
        args.push_back(temporario.string());
        for (const std::string& a : Arquivos) {
            const fs::path p = fs::absolute(a);  // absolute: stored under the bare file name
            // All inputs are checked before the tool runs, so leaving here has no temporary file
            // to clean up.
            if (!fs::is_regular_file(p)) {
                spdlog::warn("Compactação: arquivo {} não encontrado", a);
                return false;
            }
            args.push_back(p.string());
        }
        const auto r = fw::util::RunProgram(args);
        // Any nonzero code counts as failure, including the tool's 1 for warnings, such as a file
        // it could not read. An incomplete archive is thus not delivered.
        if (!r.started || r.timed_out || r.exit_code != 0) {
            spdlog::warn("Compactação de {} falhou: {}", Destino, MotivoFalha(r, Destino));
            std::error_code ec;
            // A failed run may leave a partial file. Removing a file that was not made is no
            // error, and other errors are ignored since the failure is already being reported.
            fs::remove(temporario, ec);
            return false;
        }
        fs::rename(temporario, destino);
        return true;
    } catch (const std::exception& e) {
        spdlog::warn("Compactação de {} falhou: {}", Destino, e.what());
        return false;
    }
}

std::optional<std::vector<MembroArquivo7z>> ListaArquivo7z(const std::string& Arquivo, bool UsaSenha, std::string* Erro) {
    // Logs the reason before moving it into `Erro`, which may be null. On success `Erro` is left
    // as it was, so callers should look at it only after nullopt.
    auto falha = [&](std::string motivo) -> std::optional<std::vector<MembroArquivo7z>> {
        spdlog::warn("Listagem de {} falhou: {}", Arquivo, motivo);
        if (Erro) *Erro = std::move(motivo);
        return std::nullopt;
    };
    try {
        if (!fs::is_regular_file(Arquivo)) return falha("Arquivo compactado não encontrado.");
        auto lista = Comando("l");
        lista.push_back("-slt");
        if (UsaSenha) lista.push_back("-p" + std::string(kSenhaArquivos7z));
        lista.insert(lista.end(), {"--", fs::absolute(Arquivo).string()});
        const auto r = fw::util::RunProgram(lista);
        if (!r.started || r.timed_out || r.exit_code != 0) return falha(MotivoFalha(r, Arquivo));
        std::vector<MembroArquivo7z> out;
        for (const Membro& m : Membros(r.output)) {
            const char tipo = TipoUnix(m.atributos);
            // Three signs mark a folder: the listing's own mark, a Unix 'd', or attributes
            // starting with "D". A special member needs a known Unix letter other than '-' and
            // 'd': 'l' for a link qualifies, and a member without Unix attributes does not.
            out.push_back({m.nome, m.tamanho, m.pasta || tipo == 'd' || m.atributos.starts_with("D"),
                           tipo != 0 && tipo != '-' && tipo != 'd'});
        }
        return out;
    } catch (const std::exception& e) {
        // The exception text may hold server paths, so it is logged and the user gets a general
        // sentence.
        spdlog::warn("Listagem de {}: {}", Arquivo, e.what());
        return falha("Não foi possível ler o arquivo compactado.");
    }
}

bool DescompactaArquivo7z(const std::string& Arquivo, const std::string& Pasta, bool UsaSenha, std::string* Erro) {
    // Same pattern as in ListaArquivo7z: log, hand the reason over if wanted, and give the failing
    // result to return.
    auto falha = [&](std::string motivo) {
        spdlog::warn("Descompactação de {} falhou: {}", Arquivo, motivo);
        if (Erro) *Erro = std::move(motivo);
        return false;
    };
    try {
        if (!fs::is_regular_file(Arquivo)) return falha("Arquivo compactado não encontrado.");
        const std::string arquivo = fs::absolute(Arquivo).string();
        std::vector<std::string> senha;
        if (UsaSenha) senha.push_back("-p" + std::string(kSenhaArquivos7z));

        // Every member is checked before anything is written.
        auto lista = Comando("l");
        lista.push_back("-slt");
        lista.insert(lista.end(), senha.begin(), senha.end());
        lista.insert(lista.end(), {"--", arquivo});
        const auto rl = fw::util::RunProgram(lista);
        if (!rl.started || rl.timed_out || rl.exit_code != 0) return falha(MotivoFalha(rl, Arquivo));
        for (const Membro& m : Membros(rl.output)) {
            if (ForaDaPasta(m.nome))
                return falha("O arquivo compactado foi recusado: o item \"" + m.nome + "\" ficaria fora da pasta de destino.");
            const char tipo = TipoUnix(m.atributos);
            if (tipo != 0 && tipo != '-' && tipo != 'd')
                return falha("O arquivo compactado foi recusado: o item \"" + m.nome + "\" não é arquivo nem pasta.");
        }

        // Unpacked into a private folder inside the target first, so a
        // failure (a wrong password halfway) leaves the target untouched.
        const fs::path pasta = fs::absolute(Pasta);
        // Made only after the members pass, so a refused archive does not even create the target
        // folder.
        fs::create_directories(pasta);
        std::string modelo = (pasta / ".descompactando-XXXXXX").string();
        // mkdtemp writes the chosen letters over the six X characters, so it needs the string's
        // own buffer, and `modelo` holds the real folder name afterwards.
        if (!::mkdtemp(modelo.data())) return falha("Não foi possível criar a pasta de trabalho da descompactação.");
        // From here on every return and every exception removes the working folder. After a
        // successful merge it also clears the emptied folders that Junta leaves behind.
        PastaTemporaria trabalho{modelo};
        // "x" restores the stored paths; the tool's "e" would put all files in one folder.
        auto extrai = Comando("x");
        extrai.insert(extrai.end(), senha.begin(), senha.end());
        // The output folder is joined to "-o" with no space, as the tool requires.
        extrai.insert(extrai.end(), {"-o" + trabalho.caminho.string(), "--", arquivo});
        const auto rx = fw::util::RunProgram(extrai);
        if (!rx.started || rx.timed_out || rx.exit_code != 0) return falha(MotivoFalha(rx, Arquivo));
        // Checks what was really written, without relying on the listing, whose attributes may
        // lack the Unix letter. The iterator does not enter linked folders by default.
        for (const auto& e : fs::recursive_directory_iterator(trabalho.caminho)) {
            // The link test comes first because is_regular_file and is_directory answer for what a
            // link points to.
            if (e.is_symlink() || (!e.is_regular_file() && !e.is_directory()))
                return falha("O arquivo compactado foi recusado: o item \"" +
                             fs::relative(e.path(), trabalho.caminho).string() + "\" não é arquivo nem pasta.");
        }
        Junta(trabalho.caminho, pasta);
        return true;
    } catch (const std::exception& e) {
        spdlog::warn("Descompactação de {}: {}", Arquivo, e.what());
        return falha("Não foi possível descompactar o arquivo.");
    }
}

std::string UltimaPasta(std::string_view Caminho) {
    auto delimitador = [](char c) { return c == '/' || c == '\\'; };
    // Drops a single trailing delimiter, so that the search below finds the one before the last
    // name.
    if (!Caminho.empty() && delimitador(Caminho.back())) Caminho.remove_suffix(1);
    // The colon counts as a delimiter as well: "C:dados" gives "dados". A name with no delimiter
    // is returned whole.
    const size_t p = Caminho.find_last_of("/\\:");
    return std::string(p == std::string_view::npos ? Caminho : Caminho.substr(p + 1));
}

void CompactaItens7z(const std::vector<std::string>& Itens, const std::string& Destino) {
    auto args = Comando("a");
    args.push_back("-tzip");
    const fs::path destino = fs::absolute(Destino);
    const fs::path temporario = NomeTemporario(destino);
    args.insert(args.end(), {"--", temporario.string()});
    for (const std::string& item : Itens) {
        fs::path p = fs::absolute(item);
        // Without a trailing delimiter a folder is stored under its own name.
        std::string texto = p.string();
        while (texto.size() > 1 && texto.back() == '/') texto.pop_back();
        // The missing item is named in the log only; the user's message stays general. The tool
        // has not run yet, so nothing needs removing.
        if (!fs::exists(texto)) {
            spdlog::warn("Compactação de {}: {} não encontrado", Destino, item);
            throw std::runtime_error("Um dos arquivos a compactar não foi encontrado.");
        }
        args.push_back(texto);
    }
    const auto r = fw::util::RunProgram(args);
    if (!r.started || r.timed_out || r.exit_code != 0) {
        std::error_code ec;
        fs::remove(temporario, ec);
        // Called for its logging alone. The reason it returns is dropped because some of its
        // wordings speak of unpacking.
        MotivoFalha(r, Destino);  // the detail, to the log
        throw std::runtime_error("Não foi possível compactar os arquivos.");
    }
    // Puts the finished zip in place, replacing an earlier one. A failing rename throws, like
    // every other error in this function.
    fs::rename(temporario, destino);
}

}  // namespace tolv
