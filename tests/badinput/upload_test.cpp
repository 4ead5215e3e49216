// Uploads over HTTP against the running program: a file over the largest
// upload (5,120,000 bytes) is refused with a message and nothing is kept;
// names carrying paths are stored under a plain name inside the session's
// own folder, and nothing is ever written outside it. A form's smaller limit
// holds on the server too.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "framework/web/controls.h"
#include "framework/web/http_types.h"
#include "framework/web/test_session.h"
#include "tests/badinput/servidor_real.h"

namespace tolv::badinput {
namespace {

namespace fs = std::filesystem;

constexpr size_t kMaior = 5'120'000;

class Upload : public ::testing::Test {
protected:
    Upload() {
        EXPECT_TRUE(a.AbrePagina(std::string(TUniServerModule::kEntrada) + "?user=" + srv.Entrega(srv.Registro("4"))));
        EXPECT_EQ(a.Inicia().status, 200);
        EXPECT_TRUE(b.AbrePagina(std::string(TUniServerModule::kEntrada) + "?user=" + srv.Entrega(srv.Registro("4"))));
        EXPECT_EQ(b.Inicia().status, 200);
    }
    //! An upload as the page sends it: the next post of the tab's sequence,
    //! or post `seq` again.
    Resposta Envia(const std::string& nome, const std::string& corpo, Aba& quem, const std::string& token = "",
                   int64_t seq = 0) {
        return quem.Posta("/_up?session=" + quem.sessao + "&token=" + (token.empty() ? quem.token : token) +
                              "&seq=" + std::to_string(seq ? seq : ++quem.seq) + "&name=" + fw::web::UrlEncode(nome),
                          corpo);
    }
    //! The files stored in a tab's folder.
    size_t Guardados(const Aba& aba) const {
        size_t n = 0;
        for (const auto& e : fs::directory_iterator(PastaDe(aba))) n += e.is_regular_file();
        return n;
    }
    //! Every file below the test's folder, by path relative to it.
    std::set<std::string> Arquivos() const {
        std::set<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(srv.pasta.Path()))
            if (e.is_regular_file()) out.insert(fs::relative(e.path(), srv.pasta.Path()).string());
        return out;
    }
    //! Sessions' folders sit in this process's folder of the cache.
    fs::path PastaDe(const Aba& aba) const {
        return fs::path(srv.config.cache_folder) / std::to_string(getpid()) / aba.sessao;
    }

    ServidorReal srv;
    Aba a{srv.Porta()};
    Aba b{srv.Porta()};
};

TEST_F(Upload, AFileOverTheLimitIsRefusedWithAMessageAndNotKept) {
    const auto antes = Arquivos();
    for (size_t n : {kMaior + 1, kMaior + 100'000, kMaior + 200'000, size_t(12'000'000)}) {
        SCOPED_TRACE(n);
        const Resposta r = Envia("grande.pdf", std::string(n, 'x'), a);
        EXPECT_EQ(r.status, 413);
        const Json j = Json::parse(r.body, nullptr, false);
        EXPECT_EQ(j.is_object() ? j.value("message", "") : r.body, "Arquivo grande demais.") << r.body.substr(0, 200);
        EXPECT_EQ(Arquivos(), antes);
    }
    // Exactly the limit is taken, into the session's own folder.
    const Resposta r = Envia("limite.pdf", std::string(kMaior, 'y'), a);
    ASSERT_EQ(r.status, 200) << r.body;
    const std::string arquivo = Json::parse(r.body)["file"];
    EXPECT_EQ(fs::file_size(PastaDe(a) / arquivo), kMaior);
    EXPECT_EQ(srv.Sessoes(), 2u);
}

TEST_F(Upload, NamesWithPathsStayInsideTheSessionsFolder) {
    const std::string nomes[] = {"../../fora.txt",
                                 "../../../../../../tmp/fora.txt",
                                 "/etc/fora.txt",
                                 "..\\..\\fora.txt",
                                 "C:\\Windows\\fora.txt",
                                 "a/../../fora.txt",
                                 "./../fora.txt",
                                 "..",
                                 ".",
                                 "",
                                 ".oculto",
                                 std::string("nul\0o.txt", 9),
                                 "relatório 😀 报告.pdf",
                                 std::string(5000, 'n') + ".txt",
                                 "%2e%2e%2ffora.txt",
                                 "fora.txt\r\nX-Injetado: 1"};
    const auto antes = Arquivos();
    for (const std::string& nome : nomes) {
        SCOPED_TRACE(nome.substr(0, 60));
        const Resposta r = Envia(nome, "conteúdo", a);
        ASSERT_EQ(r.status, 200) << r.body;
        const std::string arquivo = Json::parse(r.body)["file"];
        EXPECT_EQ(arquivo.find_first_of("/\\"), std::string::npos);
        EXPECT_NE(arquivo.front(), '.');
        EXPECT_LE(arquivo.size(), 120u);
        EXPECT_TRUE(fs::is_regular_file(PastaDe(a) / arquivo));
    }
    // Everything lies in a's folder, nothing anywhere else.
    for (const std::string& f : Arquivos())
        if (!antes.count(f)) {
            EXPECT_TRUE(f.starts_with("cache/" + std::to_string(getpid()) + "/" + a.sessao + "/")) << f;
        }
    EXPECT_FALSE(fs::exists(srv.pasta.Path().parent_path() / "fora.txt"));
    EXPECT_FALSE(fs::exists("/tmp/fora.txt"));
}

TEST_F(Upload, UploadsNeedTheSessionsTokenAndBrowser) {
    const auto antes = Arquivos();
    EXPECT_EQ(Envia("x.txt", "x", a, b.token).status, 403);
    EXPECT_EQ(Envia("x.txt", "x", a, std::string(32, '0')).status, 403);
    EXPECT_EQ(Pedido(srv.Porta(), "POST", "/_up?session=" + a.sessao + "&token=" + a.token + "&seq=90&name=x.txt", "x").status, 403);
    EXPECT_EQ(a.Posta("/_up?session=" + a.sessao + "&seq=90&name=x.txt", "x").status, 400);
    EXPECT_EQ(a.Posta("/_up?session=" + a.sessao + "&token=" + a.token + "&seq=91", "x").status, 400);
    for (const char* seq : {"", "&seq=", "&seq=x", "&seq=92x", "&seq=99999999999999999999"})
        EXPECT_EQ(a.Posta("/_up?session=" + a.sessao + "&token=" + a.token + seq + "&name=x.txt", "x").status, 400)
            << seq;
    EXPECT_EQ(a.Posta("/_up?session=" + std::string(32, 'f') + "&token=" + a.token + "&seq=90&name=x.txt", "x").status, 410);
    EXPECT_EQ(Pedido(srv.Porta(), "GET", "/_up?session=" + a.sessao + "&token=" + a.token + "&name=x.txt").status, 405);
    EXPECT_EQ(Arquivos(), antes);
}

// An upload whose answer was lost comes again under its number: it gets the
// answer it had and the file is stored once. Another file under that
// number, or an older number, stores nothing; the events go on after it.
TEST_F(Upload, AnUploadSentAgainIsStoredOnce) {
    const Resposta primeira = Envia("contrato.pdf", "%PDF-1.4 um", a);
    ASSERT_EQ(primeira.status, 200) << primeira.body;
    const int64_t seq = a.seq;
    EXPECT_EQ(Guardados(a), 1u);
    const Resposta de_novo = Envia("contrato.pdf", "%PDF-1.4 um", a, "", seq);
    EXPECT_EQ(de_novo.status, 200);
    EXPECT_EQ(de_novo.body, primeira.body);
    EXPECT_EQ(Guardados(a), 1u);
    EXPECT_EQ(Envia("contrato.pdf", "%PDF-1.4 outro", a, "", seq).status, 409);
    EXPECT_EQ(Envia("outro.pdf", "%PDF-1.4 um", a, "", seq).status, 409);
    EXPECT_EQ(Envia("contrato.pdf", "%PDF-1.4 um", a, "", seq - 1).status, 409);
    EXPECT_EQ(Guardados(a), 1u);
    // The next event, and the next upload, are new posts.
    EXPECT_NE(a.Evento("nada", 1).status, 409);
    EXPECT_EQ(Envia("contrato.pdf", "%PDF-1.4 um", a).status, 200);
    EXPECT_EQ(Guardados(a), 2u);
}

// A form that takes files of at most 1,000 bytes.
class TfrmAnexo : public fw::web::Form {
public:
    explicit TfrmAnexo(fw::web::Session& s) : Form(s) {
        SetName("frmAnexo");
        upArquivo = Add<fw::web::FileUpload>();
        upArquivo->SetName("upArquivo");
        upArquivo->SetMaxSize(1000);
        upArquivo->OnCompleted.Connect([this](const std::string& nome, const std::string& caminho) {
            recebidos.push_back({nome, caminho});
        });
    }
    fw::web::FileUpload* upArquivo;
    std::vector<std::pair<std::string, std::string>> recebidos;
};

TEST(UploadDoFormulario, AFileOverTheControlsLimitIsRefusedWithAMessage) {
    fw::web::TestSession s;
    auto& f = s.Open<TfrmAnexo>();
    auto guarda = [&](const std::string& nome, size_t tamanho) {
        const std::string arquivo = "upload-000000000000-" + nome;
        std::ofstream(s.Get().CacheFolder() / arquivo, std::ios::binary) << std::string(tamanho, 'z');
        return arquivo;
    };
    const std::string grande = guarda("grande.bin", 1001);
    EXPECT_EQ(s.Fire(f.upArquivo, "upload", {{"file", grande}, {"name", "grande.bin"}}), 200);
    EXPECT_TRUE(f.recebidos.empty());
    EXPECT_TRUE(s.Sent().HasMessage("Arquivo grande demais."));
    EXPECT_FALSE(fs::exists(s.Get().CacheFolder() / grande));  // not kept

    const std::string certo = guarda("certo.bin", 1000);
    EXPECT_EQ(s.Fire(f.upArquivo, "upload", {{"file", certo}, {"name", "../certo.bin"}}), 200);
    ASSERT_EQ(f.recebidos.size(), 1u);
    EXPECT_EQ(fs::path(f.recebidos[0].second), s.Get().CacheFolder() / certo);
    EXPECT_TRUE(s.Sent().Messages().empty());

    // Handles that leave the folder or were never stored are refused, and told.
    for (const char* h : {"upload-../../x", "../upload-x", "/etc/passwd", "upload-nunca"}) {
        EXPECT_EQ(s.Fire(f.upArquivo, "upload", {{"file", h}, {"name", "x"}}), 200) << h;
        EXPECT_TRUE(s.Sent().HasMessage("O arquivo enviado não pôde ser recebido. Envie-o novamente.")) << h;
    }
    EXPECT_EQ(f.recebidos.size(), 1u);

    // A handle the server made is taken whatever dots its name has; the form
    // gets the name reduced to a safe base name.
    const std::string pontos = guarda("contrato..assinado.pdf", 10);
    EXPECT_EQ(s.Fire(f.upArquivo, "upload", {{"file", pontos}, {"name", "../../contrato..assinado.pdf"}}), 200);
    ASSERT_EQ(f.recebidos.size(), 2u);
    EXPECT_EQ(f.recebidos[1].first, "contrato..assinado.pdf");
    EXPECT_TRUE(s.Sent().Messages().empty());
}

}  // namespace
}  // namespace tolv::badinput
