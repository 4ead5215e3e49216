// Every registry list the menu opens (and the document types a window opens), read
// page by page from the database, has in the module's schema the indexes
// its titles' orders and its key's order walk, both ways: the plan of each
// reads along an index and sorts nothing. A new registry is covered as it
// joins the menu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/cadastros.h"
#include "inspection/forms/f_cadastro.h"
#include "inspection/registries/f_tipo_anexo.h"
#include "tests/inspection/forms/cadastro_fixture.h"

namespace tolv {
namespace {

class ListasIndicesTest : public CadastroTest {};

TEST_F(ListasIndicesTest, EveryPagedRegistryListHasTheIndexesOfItsOrders) {
    std::vector<TfrmCadastro*> listas;
    for (const AbaCadastro& a : AbasCadastro()) {
        // The user and profile windows take the main page's menu first.
        if (a.acao == "acUsuarios_Tolv" || a.acao == "acPerfil_Tolv") continue;
        s.Run([&] {
            if (auto* f = dynamic_cast<TfrmCadastro*>(&a.abre(s.Get()))) listas.push_back(f);
        });
    }
    // Opened by another window: the document types.
    listas.push_back(&Abre<TfrmTipo_Anexo>());
    int lidas = 0;
    for (TfrmCadastro* f : listas) {
        if (!f->Info().pagina_no_banco) continue;
        SCOPED_TRACE(f->Info().nome);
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
    EXPECT_GE(lidas, 10);
}

}  // namespace
}  // namespace tolv
