// Every registry list the program opens, read page by page from the
// database, has in the module's schema the indexes its titles' orders and
// its key's order walk, both ways: the plan of each reads along an index and
// sorts nothing. The menu's registries are covered as they join the menu;
// those other windows open are named here, and every registry the sources
// declare must be one or the other.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/cadastros.h"
#include "inspection/forms/f_cadastro.h"
#include "inspection/registries/f_bairros.h"
#include "inspection/registries/f_logradouros.h"
#include "inspection/registries/f_municipios.h"
#include "inspection/registries/f_tipo_anexo.h"
#include "inspection/visits/f_visitas_agendadas.h"
#include "tests/inspection/forms/cadastro_fixture.h"

namespace tolv {
namespace {

namespace fs = std::filesystem;

//! The names (`.nome`) of the registries the program's sources declare.
std::set<std::string> RegistrosDeclarados() {
    static const std::set<std::string> kFora = {".git", "build", "node_modules", "tests", "web", "bench"};
    const std::regex declaracao(R"(const\s+CadastroInfo\s+k\w+\s*\{\s*\.nome\s*=\s*"(\w+)\")");
    std::set<std::string> nomes;
    const fs::path raiz = testing::SourceDir();
    for (auto it = fs::recursive_directory_iterator(raiz); it != fs::recursive_directory_iterator(); ++it) {
        const std::string nome = it->path().filename().string();
        if (it->is_directory() && (kFora.count(nome) || nome.starts_with("build"))) {
            it.disable_recursion_pending();
            continue;
        }
        if (it->path().extension() != ".cpp") continue;
        std::ifstream in(it->path());
        std::stringstream texto;
        texto << in.rdbuf();
        const std::string fonte = texto.str();
        for (std::sregex_iterator m(fonte.begin(), fonte.end(), declaracao), fim; m != fim; ++m) nomes.insert((*m)[1]);
    }
    return nomes;
}

class ListasIndicesTest : public CadastroTest {};

TEST_F(ListasIndicesTest, EveryPagedRegistryListHasTheIndexesOfItsOrders) {
    // The user and profile windows take the main page's menu first.
    const std::set<std::string> sem_menu = {"frmUsuarios", "frmPerfis"};
    std::map<std::string, TfrmCadastro*> listas;  // by registry name
    const auto junta = [&](fw::web::Form& f) {
        if (auto* c = dynamic_cast<TfrmCadastro*>(&f)) listas.emplace(c->Info().nome, c);
    };
    for (const AbaCadastro& a : AbasCadastro()) {
        if (a.acao == "acUsuarios_Tolv" || a.acao == "acPerfil_Tolv") continue;
        s.Run([&] { junta(a.abre(s.Get())); });
    }
    // Opened by other windows: the document types (the attachments), the
    // districts, streets and municipalities (the address pickers' "Novo"),
    // and the day's schedule, given its day as the agenda gives it.
    s.Run([&] {
        fw::web::Session& sessao = s.Get();
        junta(sessao.FormInstance<TfrmTipo_Anexo>());
        junta(sessao.FormInstance<TfrmBairros>());
        junta(sessao.FormInstance<TfrmLogradouros>());
        junta(sessao.FormInstance<TfrmMunicipios>());
        auto& dia = sessao.FormInstance<TfrmVisitas_Agendadas>();
        const std::string& d = dbs.Dia();  // YYYY-MM-DD
        dia.edData->SetText(d.substr(8, 2) + "/" + d.substr(5, 2) + "/" + d.substr(0, 4), fw::web::Fire::No);
        junta(dia);
    });
    for (const std::string& nome : RegistrosDeclarados())
        EXPECT_TRUE(listas.count(nome) || sem_menu.count(nome)) << nome << " is opened by neither the menu nor this test";

    int lidas = 0;
    for (const auto& [nome, f] : listas) {
        if (!f->Info().pagina_no_banco) continue;
        SCOPED_TRACE(nome);
        std::vector<std::string> faltam;
        s.Run([&] {
            f->Show();
            f->btnPesquisaClick();
            faltam = f->IndicesEmFalta();
        });
        ASSERT_TRUE(f->cdsLista->Window()) << "the search read no page";
        std::string indices;
        for (const std::string& i : faltam) indices += i + ";\n";
        EXPECT_TRUE(faltam.empty()) << indices;
        ++lidas;
    }
    EXPECT_GE(lidas, 15);
}

}  // namespace
}  // namespace tolv
