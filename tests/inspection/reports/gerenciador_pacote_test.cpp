// The layout manager opened from a report dialog: its default, original,
// copy, rename and delete operations with their messages; the export and
// import of layout packages: a round trip, replacing a layout, another
// report's package, and packages refused before anything is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "common/arquivos_7z.h"
#include "common/mensagens.h"
#include "framework/util/child_process.h"
#include "inspection/reports/f_rel_producao_agente.h"
#include "inspection/reports/f_rel_visitas_agendadas.h"
#include "inspection/reports/f_rel_visitas_realizadas.h"
#include "reports/f_relatorios.h"
#include "reports/f_upload_layout.h"
#include "reports/pacote_layout.h"
#include "tests/reports/relatorios_fixture.h"

namespace tolv {
namespace {

namespace fs = std::filesystem;
namespace rep = fw::report;
using fw::data::Value;

class GerenciadorPacoteTest : public RelatoriosTest {
protected:
    template <class F>
    F* Procura() {
        F* f = nullptr;
        s.Run([&] {
            f = dynamic_cast<F*>(s.Get().FindIf([](fw::web::Component& c) {
                auto* x = dynamic_cast<F*>(&c);
                return x && x->Showing();
            }));
        });
        return f;
    }
    //! The manager of a dialog, opened by its "Layout" button.
    TfrmRelatorios& Gerenciador(TfrmRelBase& f) {
        s.Click(f.btnLayout);
        TfrmRelatorios* g = Procura<TfrmRelatorios>();
        EXPECT_NE(g, nullptr);
        return *g;
    }
    //! "Exportar layout para alterações": the package the browser was sent.
    fs::path Exporta(TfrmRelatorios& g) {
        s.Click(g.SalvaremArquivo1);
        const auto d = s.Sent().OfKind("download");
        if (d.size() != 1) return {};
        const std::string url = d[0]["url"];
        EXPECT_EQ(std::string(d[0]["fileName"]).rfind("Report-", 0), 0u);
        const std::string nome = url.substr(url.rfind('/') + 1, url.find('?') - url.rfind('/') - 1);
        return s.Get().CacheFolder() / nome;
    }
    //! "Importar layout alterado" with this package; `modo` answers the
    //! replace-or-new question when the list has layouts (0 Substituir, 1 Novo).
    void Importa(TfrmRelatorios& g, const fs::path& pacote, int modo = -1) {
        s.Click(g.CarregardeArquivo1);
        if (modo >= 0) {
            auto* dlg = Procura<TFormDialog>();
            ASSERT_NE(dlg, nullptr);
            s.Click(dlg->botoes[static_cast<size_t>(modo)]);
        }
        auto* up = Procura<TfrmUploadLayout>();
        ASSERT_NE(up, nullptr);
        const std::string handle = "upload-teste" + std::to_string(++envios) + "-x";
        fs::copy_file(pacote, s.Get().CacheFolder() / handle, fs::copy_options::overwrite_existing);
        s.Fire(up->UniUpload, "upload", {{"file", handle}, {"name", pacote.filename().string()}});
    }
    int Layouts(const std::string& origem) {
        auto att = dbs().ConnectMain();
        auto tr = att.StartTransaction();
        auto r = fw::data::fb::Query(att, tr, "SELECT COUNT(*) FROM RELATORIO WHERE ORIGEM = :O", {{"O", Value(origem)}});
        return static_cast<int>(r.rows.at(0).at(0).AsInteger());
    }
    std::string Layout(const std::string& descricao) {
        auto att = dbs().ConnectMain();
        auto tr = att.StartTransaction();
        auto r = fw::data::fb::Query(att, tr, "SELECT LAYOUT FROM RELATORIO WHERE DESCRICAO = :D", {{"D", Value(descricao)}});
        if (r.rows.empty()) return {};
        const auto b = r.rows[0][0].AsBytes();
        return std::string(b.begin(), b.end());
    }
    //! A 7z made by hand from files of a folder, with the layout password unless told.
    fs::path Pacote(const fs::path& pasta, const std::vector<std::string>& membros, const std::string& nome,
                    std::string senha = std::string(kSenhaArquivos7z)) {
        const fs::path destino = pasta.parent_path() / nome;
        std::vector<std::string> args = {"7zz", "a", "-bd", "-snl", "-mx=1"};
        if (!senha.empty()) args.push_back("-p" + senha);
        args.push_back(destino.string());
        for (const auto& m : membros) args.push_back(m);
        // Run inside the folder, so the members keep the paths given.
        EXPECT_EQ(fw::util::RunProgram(args, {.folder = pasta.string()}).exit_code, 0) << nome;
        return destino;
    }
    int envios = 0;
};

//! What the database holds for an origin: NOME -> DESCRICAO and flag.
std::map<std::string, std::pair<std::string, std::string>> Linhas(testing::TestDatabases& dbs, const std::string& origem) {
    auto att = dbs.ConnectMain();
    auto tr = att.StartTransaction();
    auto r = fw::data::fb::Query(att, tr, "SELECT NOME, DESCRICAO, COALESCE(FLG_PADRAO, 'N') FROM RELATORIO WHERE ORIGEM = :O",
                                 {{"O", Value(origem)}});
    std::map<std::string, std::pair<std::string, std::string>> out;
    for (const auto& l : r.rows) out[l.at(0).AsString()] = {l.at(1).AsString(), l.at(2).AsString()};
    return out;
}

std::vector<std::string> Notificacoes(const fw::web::CommandList& c) {
    std::vector<std::string> out;
    for (const auto& n : c.OfKind("notify")) out.push_back(n["text"]);
    return out;
}

TEST_F(GerenciadorPacoteTest, OperationsKeepOneDefaultPerOriginAndTellWhatTheySaved) {
    using Estado = std::map<std::string, std::pair<std::string, std::string>>;
    using Textos = std::vector<std::string>;
    ExecMain("INSERT INTO RELATORIO (NOME, DESCRICAO, ORIGEM, FLG_PADRAO, LAYOUT) VALUES "
             "('A1', 'PRIMEIRO', 'ZQ_VIS_REA', 'S', 'x')");
    ExecMain("INSERT INTO RELATORIO (NOME, DESCRICAO, ORIGEM, FLG_PADRAO, LAYOUT) VALUES "
             "('B1', 'SEGUNDO', 'ZQ_VIS_REA', NULL, 'y')");
    ExecMain("INSERT INTO RELATORIO (NOME, DESCRICAO, ORIGEM, FLG_PADRAO, LAYOUT) VALUES "
             "('C1', 'OUTRO', 'ZQ_VIS_AGE', 'S', 'z')");
    const Estado outra = Linhas(dbs(), "ZQ_VIS_AGE");
    auto& f = Abre<TfrmRel_Visitas_Realizadas>();
    TfrmRelatorios& g = Gerenciador(f);
    fw::data::ClientDataSet* lista = nullptr;
    s.Run([&] { lista = dm().cdsRelatorio; });
    auto escolhe = [&](const std::string& nome) { s.Run([&] { EXPECT_TRUE(lista->Locate("NOME", Value(nome))) << nome; }); };

    // "Padrão": the chosen one only, in this origin only.
    escolhe("B1");
    s.Click(g.btnPadrao);
    EXPECT_TRUE(Mensagens().empty());
    EXPECT_EQ(Linhas(dbs(), "ZQ_VIS_REA"), (Estado{{"A1", {"PRIMEIRO", "N"}}, {"B1", {"SEGUNDO", "S"}}}));
    EXPECT_EQ(Linhas(dbs(), "ZQ_VIS_AGE"), outra);

    // "Copiar": blanks and accented letters kept, a key of its own, not a default.
    s.WillAnswer(fw::web::mrOk, " cópia b ");
    s.Click(g.Copiar1);
    EXPECT_EQ(Notificacoes(s.Sent()), Textos{"Layout copiado com Sucesso!"});
    Estado e = Linhas(dbs(), "ZQ_VIS_REA");
    ASSERT_EQ(e.size(), 3u);
    std::string copia;
    for (const auto& [nome, v] : e)
        if (v.first == " CóPIA B ") copia = nome;
    ASSERT_EQ(copia.rfind("COPIA_B", 0), 0u) << copia;
    EXPECT_EQ(e[copia].second, "N");
    s.WillAnswer(fw::web::mrCancel);
    s.Click(g.Copiar1);
    EXPECT_EQ(Mensagens(), Textos{"Você clicou em \"Cancelar\". O Relatório não foi salvo"});
    EXPECT_EQ(Linhas(dbs(), "ZQ_VIS_REA").size(), 3u);

    // "Renomear": a description already listed is refused; another is stored upper-cased.
    escolhe("B1");
    s.WillAnswer(fw::web::mrOk, "PRIMEIRO");
    s.Click(g.Renomeart1);
    EXPECT_EQ(Mensagens(), Textos{"O nome escolhido (PRIMEIRO), já foi utilizado, escolha outro nome para o layout."});
    EXPECT_EQ(Notificacoes(s.Sent()), Textos{"Operação cancelada."});
    escolhe("B1");
    s.WillAnswer(fw::web::mrOk, " terceiro ");
    s.Click(g.Renomeart1);
    EXPECT_EQ(Notificacoes(s.Sent()), Textos{"Layout renomeado com sucesso."});
    EXPECT_EQ(Linhas(dbs(), "ZQ_VIS_REA")["B1"], (std::pair<std::string, std::string>{"TERCEIRO", "S"}));

    // "Excluir" asks first.
    escolhe(copia);
    s.WillAnswer(fw::web::mrNo);
    s.Click(g.Excluir1);
    EXPECT_EQ(Linhas(dbs(), "ZQ_VIS_REA").size(), 3u);
    escolhe(copia);
    s.WillAnswer(fw::web::mrYes);
    s.Click(g.Excluir1);
    EXPECT_EQ(Notificacoes(s.Sent()), Textos{"Modelo removido com sucesso!"});
    EXPECT_EQ(Linhas(dbs(), "ZQ_VIS_REA").count(copia), 0u);

    // "Original" tells success only when its save went through: here the
    // default was removed by another user meanwhile.
    ExecMain("DELETE FROM RELATORIO WHERE NOME = 'B1'");
    s.WillAnswer(fw::web::mrYes);
    s.Click(g.btnOriginal);
    EXPECT_TRUE(Notificacoes(s.Sent()).empty());
    ASSERT_EQ(Mensagens().size(), 2u) << ::testing::PrintToString(Mensagens());  // the question, then the failure
    EXPECT_NE(Mensagens()[1].find("excluído por outro usuário"), std::string::npos) << Mensagens()[1];
    EXPECT_EQ(Linhas(dbs(), "ZQ_VIS_REA"), (Estado{{"A1", {"PRIMEIRO", "N"}}}));
    escolhe("A1");
    s.Click(g.btnPadrao);
    s.WillAnswer(fw::web::mrYes);
    s.Click(g.btnOriginal);
    EXPECT_EQ(Notificacoes(s.Sent()), Textos{"Modelo Original restaurado com sucesso!"});
    EXPECT_EQ(Linhas(dbs(), "ZQ_VIS_REA"), (Estado{{"A1", {"PRIMEIRO", "N"}}}));
    EXPECT_EQ(Linhas(dbs(), "ZQ_VIS_AGE"), outra);
    s.Click(g.btnSair);
    s.Click(f.btnSair);

    // A list without layouts says so.
    auto& vazia = Abre<TfrmRel_Producao_Agente>();
    TfrmRelatorios& g2 = Gerenciador(vazia);
    const std::pair<fw::web::Component*, const char*> vazios[] = {
        {g2.btnPadrao, "Nenhum relatório para ser alterado!"}, {g2.btnOriginal, "Nenhum relatório para ser alterado!"},
        {g2.Copiar1, "Selecione um Relatório"}, {g2.Renomeart1, "Selecione um relatório."},
        {g2.Excluir1, "Selecione um Relatório"}};
    for (const auto& [botao, mensagem] : vazios) {
        s.Click(botao);
        EXPECT_EQ(Mensagens(), Textos{mensagem});
    }
}

TEST_F(GerenciadorPacoteTest, ExportedDesignImportsAsANewLayoutAndReplacesOne) {
    ASSERT_EQ(Layouts("ZQ_VIS_REA"), 0);
    auto& f = Abre<TfrmRel_Visitas_Realizadas>();
    TfrmRelatorios& g = Gerenciador(f);
    // No layout yet: the dialog's own design, under the dialog's name.
    const fs::path pacote = Exporta(g);
    ASSERT_TRUE(fs::exists(pacote)) << ::testing::PrintToString(Mensagens());
    const fs::path pasta = s.Get().CacheFolder() / "conferencia";
    ASSERT_TRUE(DescompactaArquivo7z(pacote.string(), pasta.string(), true));
    const CabecalhoPacote cab = LeCabecalho(pasta / "CABREL.XML");
    EXPECT_EQ(cab.FORMNAME, "frmRel_Visitas_Realizadas");
    EXPECT_EQ(cab.REPORTNAME, "repRel");
    EXPECT_TRUE(fs::exists(pasta / "REPRELPIPE.XML"));
    EXPECT_TRUE(fs::exists(pasta / "CDSREL.XML"));

    // Imported with no layout in the list: asked only for a name.
    s.WillAnswer(fw::web::mrOk, "Visitas do mês");
    Importa(g, pacote);
    EXPECT_EQ(Mensagens(), std::vector<std::string>{"Modelo importado com Sucesso!!!"});
    ASSERT_EQ(Layouts("ZQ_VIS_REA"), 1);
    const std::string guardado = Layout("VISITAS DO MêS");
    ASSERT_FALSE(guardado.empty());
    EXPECT_EQ(rep::LoadLayout(guardado).layout, f.Modelo());

    // The stored one, changed outside and brought back over itself.
    const fs::path pacote2 = Exporta(g);
    ASSERT_TRUE(fs::exists(pacote2));
    const fs::path pasta2 = s.Get().CacheFolder() / "alterado";
    ASSERT_TRUE(DescompactaArquivo7z(pacote2.string(), pasta2.string(), true));
    EXPECT_EQ(LeCabecalho(pasta2 / "CABREL.XML").FORMNAME, "ZQ_VIS_REA");
    rep::Layout alterado = rep::LoadLayoutFile(pasta2 / "REPREL.RTM").layout;
    alterado.page.margin_top = 20;
    rep::SaveLayoutFile(alterado, pasta2 / "REPREL.RTM");
    const fs::path pacote3 = Pacote(pasta2, {"CABREL.XML", "REPREL.RTM"}, "alterado.7z");
    Importa(g, pacote3, 0);
    EXPECT_EQ(Mensagens(), std::vector<std::string>{"Layout importado com sucesso!!!"});
    EXPECT_EQ(Layouts("ZQ_VIS_REA"), 1);
    EXPECT_EQ(rep::LoadLayout(Layout("VISITAS DO MêS")).layout.page.margin_top, 20);

    // "Novo" asks for the name; giving none cancels.
    s.WillAnswer(fw::web::mrOk, "   ");
    Importa(g, pacote3, 1);
    EXPECT_EQ(Mensagens(), std::vector<std::string>{"Operação cancelada pelo usuário!!!"});
    EXPECT_EQ(Layouts("ZQ_VIS_REA"), 1);
}

TEST_F(GerenciadorPacoteTest, AnotherReportsPackageAndHostilePackagesChangeNothing) {
    auto& outra = Abre<TfrmRel_Visitas_Agendadas>();
    TfrmRelatorios& g1 = Gerenciador(outra);
    const fs::path alheio = Exporta(g1);
    ASSERT_TRUE(fs::exists(alheio));
    s.Click(g1.btnSair);
    s.Click(outra.btnSair);

    // Hand-made packages: a header in a folder, a link, a wrong password,
    // no archive at all, no header, and far too much once unpacked.
    const fs::path base = s.Get().CacheFolder() / "hostil";
    fs::create_directories(base / "sub");
    GravaCabecalho({"ZQ_VIS_REA", "repRel", "x"}, base / "sub" / "CABREL.XML");
    GravaCabecalho({"ZQ_VIS_REA", "repRel", "x"}, base / "CABREL.XML");
    fs::create_symlink("/etc/passwd", base / "REPREL.RTM");
    std::ofstream(base / "OUTRO.XML") << "x";
    {
        std::ofstream grande(base / "GRANDE.XML", std::ios::binary);
        const std::string zeros(1 << 20, '0');
        for (int i = 0; i < 65; ++i) grande << zeros;
    }
    std::ofstream(s.Get().CacheFolder() / "falso.7z") << "nada de 7z aqui";
    struct Caso {
        fs::path pacote;
        const char* mensagem;
    } casos[] = {
        {alheio, "Layout não pertence a este Relatório!!!"},
        {Pacote(base, {"sub/CABREL.XML"}, "pasta.7z"), "Erro ao importar o modelo!!!"},
        {Pacote(base, {"CABREL.XML", "REPREL.RTM"}, "link.7z"), "Erro ao importar o modelo!!!"},
        {Pacote(base, {"CABREL.XML"}, "senha.7z", "outrasenhaqualquer"), "Erro ao importar o modelo!!!"},
        {s.Get().CacheFolder() / "falso.7z", "Erro ao importar o modelo!!!"},
        {Pacote(base, {"OUTRO.XML"}, "semcabecalho.7z"), "Erro ao importar modelo!!!"},
        {Pacote(base, {"CABREL.XML", "GRANDE.XML"}, "bomba.7z"), "Erro ao importar o modelo!!!"},
    };
    auto& f = Abre<TfrmRel_Visitas_Realizadas>();
    TfrmRelatorios& g = Gerenciador(f);
    for (const Caso& c : casos) {
        Importa(g, c.pacote);
        const auto m = Mensagens();
        ASSERT_EQ(m.size(), 1u) << c.pacote;
        EXPECT_EQ(m[0].rfind(c.mensagem, 0), 0u) << c.pacote << ": " << m[0];
        EXPECT_EQ(Layouts("ZQ_VIS_REA"), 0);
        if (std::string_view(c.mensagem) == "Erro ao importar o modelo!!!") {  // refused before unpacking
            EXPECT_FALSE(fs::exists(s.Get().CacheFolder() / "KVBREL" / "REPREL.RTM")) << c.pacote;
        }
    }
    // The wrong password is told as such.
    Importa(g, casos[3].pacote);
    EXPECT_NE(Mensagens().at(0).find("senha"), std::string::npos);
}

}  // namespace
}  // namespace tolv
