// The menu's registry actions: each opens its session form in a tab titled
// as the menu says.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "app/cadastros.h"
#include "inspection/registries/f_providencias.h"
#include "shell/form_manager.h"
#include "tests/inspection/forms/cadastro_fixture.h"

namespace tolv {
namespace {

// Checks the menu's two sources, the registered openers and the tab table, against one handwritten
// map keyed by action. The openers are gathered first, then a walk over the table shows each form
// through a form manager and inspects the page left active. The manager is created and destroyed
// inside s.Run, like the forms it shows.
class CadastrosTest : public CadastroTest {};

TEST_F(CadastrosTest, MenuActionsOpenTheirRegistryInATitledTab) {
    fw::web::Form* principal = nullptr;
    fw::web::PageControl* pgc = nullptr;
    std::unique_ptr<TFormManager> fm;
    s.Run([&] {
        principal = &s.Get().CreateForm<fw::web::Form>();
        pgc = principal->Add<fw::web::PageControl>();
        pgc->AddPage("Início");
        fm = std::make_unique<TFormManager>(principal, pgc);
        principal->Show();
    });
    std::map<std::string, AbreCadastro> registradas;
    // Keyed by action, so an action registered twice keeps the later opener and counts once in the
    // size check below.
    RegistraCadastros([&](std::string acao, AbreCadastro abre) { registradas[acao] = std::move(abre); });
    const std::map<std::string, std::pair<std::string, std::string>> esperadas = {
        {"acProvidencia", {"frmProvidencias", "Cad. Providências"}},
        {"acOrigem", {"frmOrigem", "Cad. Origem Visitas"}},
        {"acFinalidade", {"frmFinalidade", "Cad. Finalidades Visitas"}},
        {"acAgente", {"frmAgentes", "Cad. Agentes"}},
        {"acResponsavel", {"frmResponsaveis", "Cad. Responsáveis"}},
        {"acCNAE", {"frmCNAE", "Cad. CNAE"}},
        {"acProcedimento", {"frmProcedimento", "Cad. Procedimentos"}},
        {"acEstabelecimento", {"frmEstabelecimento", "Cad. Estabelecimentos"}},
        {"acAgenda_Visita", {"frmAgenda_Visitas", "Agendamentos Visitas"}},
        {"acControle_Visitas", {"frmControle_Visitas", "Controle Visitas Agendadas"}},
        {"acVisita", {"frmVisitas", "Registro Visita"}},
        {"acProducao", {"frmProducao", "Produção Diária"}},
        {"acUsuarios_Tolv", {"frmUsuarios", "Cad. Usuários"}},
        {"acPerfil_Tolv", {"frmPerfis", "Cad. Perfis"}}};
    ASSERT_EQ(registradas.size(), esperadas.size());
    // An action missing from the expected map makes at() throw, which fails the test.
    for (const AbaCadastro& a : AbasCadastro()) {
        const auto& [nome, titulo] = esperadas.at(std::string(a.acao));
        // Compared before the skip below, so the two windows not opened here still have their
        // titles checked.
        EXPECT_EQ(a.titulo, titulo);
        // The user and profile windows take the main page's menu (their own tests open them).
        if (a.acao == "acUsuarios_Tolv" || a.acao == "acPerfil_Tolv") continue;
        s.Run([&] { fm->ShowForm(registradas.at(std::string(a.acao))(s.Get()), std::string(a.titulo)); });
        fw::web::TabSheet* tab = pgc->ActivePage();
        // The tab's name derives from the form's: acOrigem must give "UniTabSheetfrmOrigem".
        EXPECT_EQ(tab->Name(), "UniTabSheet" + nome);
        EXPECT_EQ(tab->Caption(), titulo);
    }
    // Addresses are compared: opening the registry again must return the existing form, not a
    // second one.
    EXPECT_EQ(&registradas.at("acProvidencia")(s.Get()), static_cast<fw::web::Form*>(&Abre<TfrmProvidencias>()));
    // Left to the end of the scope, the manager would be destroyed outside s.Run.
    s.Run([&] { fm.reset(); });
}

}  // namespace
}  // namespace tolv
