// Layout archives: password-protected 7z round trips, refusals that keep the
// target folder safe, and the zip of files and folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/arquivos_7z.h"
#include "framework/util/child_process.h"
#include "tests/support/test_databases.h"

namespace tolv {
namespace {

namespace fs = std::filesystem;

// Creates the folders on the way, so tests can name nested paths directly. Binary mode keeps the
// bytes exact, and the temporary stream closes at the end of its statement, so the file is
// complete when the next call reads it.
void Escreve(const fs::path& p, const std::string& texto) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << texto;
}
// A file that cannot be opened reads as an empty string, so a missing output shows up as a failed
// comparison rather than an exception.
std::string Le(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
//! Names in an archive, as the program lists them.
std::string Lista(const fs::path& arquivo) {
    // Needs 7zz on the PATH. The -slt switch prints one property per line, such as "Path = a.txt"
    // and "Encrypted = +", and -ba drops the headings, so tests can search for those exact texts.
    // No password is passed, so an encrypted archive can be listed here because its names are
    // readable without one.
    return fw::util::RunProgram({"7zz", "l", "-ba", "-slt", arquivo.string()}).output;
}

TEST(Arquivos7z, RoundTripWithAndWithoutPassword) {
    testing::TempFolder tmp;
    const fs::path dir = tmp.Path();
    Escreve(dir / "origem/sub/Relatorio.rtm.json", "{\"layout\": 1}");
    // A name with a space and accents checks how paths are passed to the tool and stored in the
    // archive.
    Escreve(dir / "origem/Dados ç á.txt", std::string(5000, 'x'));
    const std::vector<std::string> arquivos = {(dir / "origem/sub/Relatorio.rtm.json").string(),
                                               (dir / "origem/Dados ç á.txt").string()};
    for (bool senha : {true, false}) {
        const fs::path arq = dir / (senha ? "com.7z" : "sem.7z");
        ASSERT_TRUE(CompactaArquivos7z(arquivos, arq.string(), senha));
        const std::string lista = Lista(arq);
        EXPECT_NE(lista.find("Path = Relatorio.rtm.json"), std::string::npos) << lista;  // bare names
        EXPECT_EQ(lista.find("sub/"), std::string::npos);
        // Covers both directions at once: the mark has to be there when a password was asked for
        // and absent when it was not.
        EXPECT_EQ(lista.find("Encrypted = +") != std::string::npos, senha);

        const fs::path destino = dir / (senha ? "saida_com" : "saida_sem");
        std::string erro;
        ASSERT_TRUE(DescompactaArquivo7z(arq.string(), destino.string(), senha, &erro)) << erro;
        EXPECT_EQ(Le(destino / "Relatorio.rtm.json"), "{\"layout\": 1}");
        EXPECT_EQ(Le(destino / "Dados ç á.txt"), std::string(5000, 'x'));
        // An exact count, so a leftover temporary file or folder beside the two extracted files
        // would fail it.
        EXPECT_EQ(std::distance(fs::directory_iterator(destino), {}), 2);  // no working folder left
    }
    // Packing again replaces the archive instead of adding to it.
    ASSERT_TRUE(CompactaArquivos7z({arquivos[0]}, (dir / "com.7z").string(), true));
    EXPECT_EQ(Lista(dir / "com.7z").find("Dados"), std::string::npos);
}

TEST(Arquivos7z, FailuresAnswerFalseWithAReason) {
    testing::TempFolder tmp;
    const fs::path dir = tmp.Path();
    Escreve(dir / "a.txt", "a");
    // A missing source file: no archive.
    EXPECT_FALSE(CompactaArquivos7z({(dir / "a.txt").string(), (dir / "falta.txt").string()}, (dir / "x.7z").string(), true));
    // The first source exists and the second does not, so this also rules out a partial archive
    // holding just a.txt.
    EXPECT_FALSE(fs::exists(dir / "x.7z"));

    // An archive with another password, and one without any asked with ours.
    ASSERT_EQ(fw::util::RunProgram({"7zz", "a", "-pwrongpassword1", (dir / "outra.7z").string(), (dir / "a.txt").string()}).exit_code, 0);
    std::string erro;
    EXPECT_FALSE(DescompactaArquivo7z((dir / "outra.7z").string(), (dir / "saida").string(), true, &erro));
    EXPECT_EQ(erro, "A senha do arquivo compactado não confere.");
    EXPECT_FALSE(fs::exists(dir / "saida/a.txt"));
    // The folder itself must exist here, since the iterator throws on a missing one: a wrong
    // password is noticed after the target folder is made, and what remains is an empty folder.
    // Refused members, tested further down, leave no folder at all.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "saida"), {}), 0);

    // An existing file that is no archive and a path with no file get different reasons, so the
    // user can tell a bad upload from a missing one.
    EXPECT_FALSE(DescompactaArquivo7z((dir / "a.txt").string(), (dir / "saida").string(), true, &erro));
    EXPECT_EQ(erro, "O arquivo enviado não é um arquivo compactado válido.");
    EXPECT_FALSE(DescompactaArquivo7z((dir / "nada.7z").string(), (dir / "saida").string(), true, &erro));
    EXPECT_EQ(erro, "Arquivo compactado não encontrado.");
}

// Whatever the tool says about a broken archive, the reason given is ours:
// Portuguese, and without the server's paths (the tool names the file).
TEST(Arquivos7z, DamagedArchivesAreToldInPortugueseWithoutPaths) {
    testing::TempFolder tmp;
    const fs::path dir = tmp.Path();
    Escreve(dir / "a.bin", std::string(20000, 'a') + std::string(20000, 'b'));
    Escreve(dir / "b.txt", "b");
    ASSERT_TRUE(CompactaArquivos7z({(dir / "a.bin").string(), (dir / "b.txt").string()}, (dir / "bom.7z").string(), true));
    const std::string bom = Le(dir / "bom.7z");
    // Returns a copy of the good archive with every bit inverted in the bytes from de up to, but
    // not including, ate; the size stays the same. altera(10, 11) changes the single byte at
    // offset 10. Inverting guarantees that each byte in the range really differs.
    auto altera = [&](size_t de, size_t ate) {
        std::string s = bom;
        for (size_t i = de; i < ate && i < s.size(); ++i) s[i] = char(~s[i]);
        return s;
    };
    const std::string danificado = "O arquivo compactado está danificado.";
    const std::string invalido = "O arquivo enviado não é um arquivo compactado válido.";
    // The cases fall into two groups. An archive that starts properly but is cut short or altered
    // near its end is damaged; a file whose opening bytes do not hold up, or that is empty or
    // plain text, is not an archive. The 32 bytes of "cabeca.7z" are the fixed header of the 7z
    // format with nothing after it.
    const struct {
        const char* nome;
        std::string conteudo;
        std::string motivo;
    } casos[] = {
        {"metade.7z", bom.substr(0, bom.size() / 2), danificado},
        {"cabeca.7z", bom.substr(0, 32), danificado},
        {"fim.7z", altera(bom.size() - 60, bom.size() - 10), danificado},
        {"assinatura.7z", altera(10, 11), invalido},
        {"vazio.7z", "", invalido},
        {"texto.7z", "isto não é um arquivo compactado", invalido},
    };
    for (const auto& c : casos) {
        const fs::path arq = dir / "pacotes" / c.nome;
        Escreve(arq, c.conteudo);
        std::string erro;
        EXPECT_FALSE(DescompactaArquivo7z(arq.string(), (dir / "saida").string(), true, &erro)) << c.nome;
        EXPECT_EQ(erro, c.motivo) << c.nome;
        EXPECT_EQ(erro.find(dir.string()), std::string::npos) << c.nome << ": " << erro;
        // Stricter than the check before it: a single slash fails, so a relative path or a piece
        // of one is caught as well as the temporary folder.
        EXPECT_EQ(erro.find('/'), std::string::npos) << c.nome << ": " << erro;
        // Without this, the slash check after the listing could be looking at the text left by the
        // extraction.
        erro.clear();
        EXPECT_FALSE(ListaArquivo7z(arq.string(), true, &erro)) << c.nome;
        EXPECT_EQ(erro.find('/'), std::string::npos) << c.nome << ": " << erro;
    }
}

// Each archive is made with the program's own password, so a refusal must come from the member
// inside and not from failed decryption.
TEST(Arquivos7z, HostileMembersAreRefusedBeforeWriting) {
    testing::TempFolder tmp;
    const fs::path dir = tmp.Path();
    Escreve(dir / "mal.txt", "mal");
    fs::create_directories(dir / "w");
    // The link is stored as a link, not followed, because its case passes -snl; -spf in the other
    // two keeps the path exactly as given instead of reducing it to a relative one.
    fs::create_symlink("/etc", dir / "w/lnk");
    struct Caso {
        const char* nome;
        std::vector<std::string> args;  // how the hostile archive is made, run in dir/w
    } casos[] = {
        {"sobe.7z", {"-spf", "../mal.txt"}},                 // "../mal.txt"
        {"absoluto.7z", {"-spf", (dir / "mal.txt").string()}},  // "/tmp/.../mal.txt"
        {"link.7z", {"-snl", "lnk"}},                        // a link to /etc
    };
    for (const auto& c : casos) {
        // With sh -c, the first argument after the script becomes $0, here the folder to enter,
        // and the rest become "$@": the archive, then the switches and the member. Entering dir/w
        // first is what makes "../mal.txt" point at dir/mal.txt. Exec makes the exit code that of
        // 7zz.
        std::vector<std::string> args = {"sh", "-c", "cd \"$0\" && exec 7zz a -p" + std::string(kSenhaArquivos7z) + " \"$@\"",
                                         (dir / "w").string(), (dir / c.nome).string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // Stops the test if the archive was not made, since a missing file would also be turned
        // down, for the wrong reason.
        ASSERT_EQ(fw::util::RunProgram(args).exit_code, 0) << c.nome;
        std::string erro;
        const fs::path alvo = dir / "alvo" / c.nome;
        EXPECT_FALSE(DescompactaArquivo7z((dir / c.nome).string(), alvo.string(), true, &erro)) << c.nome;
        EXPECT_NE(erro.find("foi recusado"), std::string::npos) << erro;
        EXPECT_FALSE(fs::exists(alvo)) << c.nome;  // nothing written, not even the folder
    }
    EXPECT_EQ(Le(dir / "mal.txt"), "mal");
}

TEST(Arquivos7z, UltimaPasta) {
    // Both kinds of slash count, and one at the end is ignored: "C:\a\b\" and "C:\a\b" both give
    // "b". A name without slashes is returned whole, and a bare root or an empty path gives an
    // empty string.
    const std::pair<const char*, const char*> casos[] = {
        {"C:\\a\\b\\", "b"}, {"C:\\a\\b", "b"}, {"b", "b"}, {"C:\\", ""}, {"/a/b/", "b"}, {"/", ""}, {"", ""},
    };
    for (const auto& [caminho, pasta] : casos) EXPECT_EQ(UltimaPasta(caminho), pasta) << caminho;
}

TEST(Arquivos7z, ZipOfFilesAndFolders) {
    testing::TempFolder tmp;
    const fs::path dir = tmp.Path();
    Escreve(dir / "pagina.html", "<html>");
    Escreve(dir / "imagens/a.png", "png");
    Escreve(dir / "imagens/mais/b.png", "png2");
    // Unlike CompactaArquivos7z, which stores bare names, a folder given here keeps its own name
    // and its tree, so b.png is stored as imagens/mais/b.png even though the path passed ends in a
    // slash.
    CompactaItens7z({(dir / "pagina.html").string(), (dir / "imagens/").string()}, (dir / "pag.zip").string());
    const std::string lista = Lista(dir / "pag.zip");
    for (const char* nome : {"Path = pagina.html", "Path = imagens/a.png", "Path = imagens/mais/b.png"})
        EXPECT_NE(lista.find(nome), std::string::npos) << lista;
    // Zip files begin with the letters PK and 7z files do not, so this confirms the container
    // format and not just the file name.
    EXPECT_EQ(Le(dir / "pag.zip").substr(0, 2), "PK");
    // This function reports a missing source by throwing, where CompactaArquivos7z answers false.
    EXPECT_THROW(CompactaItens7z({(dir / "nada").string()}, (dir / "x.zip").string()), std::exception);
}

}  // namespace
}  // namespace tolv
