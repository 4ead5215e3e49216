// The tab host: one tab and one instance per form name; a closed tab or a
// form that closes itself detaches the form, which keeps its data and comes
// back in a new tab; the page control shows only while a form tab is open.
#include <gtest/gtest.h>

#include "framework/web/controls.h"
#include "framework/web/test_session.h"
#include "shell/form_manager.h"

namespace tolv {
namespace {

using namespace fw::web;

class TfrmPrincipalTeste : public Form {
public:
    explicit TfrmPrincipalTeste(Session& s) : Form(s) {
        SetName("MainForm");
        SetPage(true);
        pgcFrame = Add<PageControl>();
        pgcFrame->SetName("pgcFrame");
        pgcFrame->SetAlign(Align::Client);
        // The home page takes index 0 and is never closed here, so PageCount is one more than the
        // number of open form tabs.
        pgcFrame->AddPage("Início")->SetName("tsInicio");
        pgcFrame->SetVisible(false);
        // Built last because it is handed pgcFrame, which must already exist. As a member it is
        // destroyed before the Form base.
        Gerenciador = std::make_unique<TFormManager>(this, pgcFrame);
    }
    PageControl* pgcFrame;
    std::unique_ptr<TFormManager> Gerenciador;
};

class TfrmCadastro : public Form {
public:
    explicit TfrmCadastro(Session& s) : Form(s) {
        // The manager finds forms by this name and builds the tab's name from it: "UniTabSheet" +
        // "frmCadastro".
        SetName("frmCadastro");
        edNome = Add<Edit>();
        btnSair = Add<Button>("Sair");
        btnSair->OnClick.Connect(this, &TfrmCadastro::btnSairClick);
    }
    // The form closes itself without knowing about tabs; the manager has to notice and remove the
    // tab.
    void btnSairClick() { Close(); }
    Edit* edNome;
    Button* btnSair;
};

class TfrmOutro : public Form {
public:
    explicit TfrmOutro(Session& s) : Form(s) { SetName("frmOutro"); }
};

struct Host {
    TestSession s;
    TfrmPrincipalTeste* main = nullptr;
    Host() {
        s.Run([&] {
            main = &s.Get().CreateForm<TfrmPrincipalTeste>();
            // Made the session's main form before it is shown, as the tests then reach its manager
            // through `main`.
            s.Get().SetMainForm(main);
            main->Show();
        });
    }
    // FormInstance gives the session's one F, creating it if there is none, so a second call
    // passes the same object to ShowForm. The returned reference outlives the tab only because
    // closing a hosted form detaches it and does not free it.
    template <class F>
    F& Mostra(const std::string& titulo) {
        F* f = nullptr;
        s.Run([&] {
            f = &s.Get().FormInstance<F>();
            main->Gerenciador->ShowForm(*f, titulo);
        });
        return *f;
    }
    PageControl& pgc() { return *main->pgcFrame; }
};

TEST(FormManager, OneTabAndOneInstancePerFormName) {
    Host h;
    auto& cad = h.Mostra<TfrmCadastro>("Cadastro");
    EXPECT_TRUE(h.pgc().Visible());
    ASSERT_EQ(h.pgc().PageCount(), 2);
    TabSheet* tab = h.pgc().Page(1);
    EXPECT_EQ(tab->Name(), "UniTabSheetfrmCadastro");
    EXPECT_EQ(tab->Caption(), "Cadastro");
    EXPECT_TRUE(tab->Closable());
    EXPECT_EQ(h.pgc().ActivePage(), tab);
    // Although it sits in the main form's tab, the form remains the owner of its own controls.
    EXPECT_EQ(cad.OwnerForm(), &cad);
    EXPECT_TRUE(cad.Showing());
    EXPECT_TRUE(cad.HasCssClass("sem-borda"));
    EXPECT_EQ(cad.BorderStyle(), BorderStyle::None);

    auto& outro = h.Mostra<TfrmOutro>("Outro");
    EXPECT_EQ(h.pgc().PageCount(), 3);
    EXPECT_EQ(h.pgc().ActivePageIndex(), 2);

    // Chosen again: the same instance, its tab brought forward, title unchanged.
    auto& again = h.Mostra<TfrmCadastro>("Outro título");
    EXPECT_EQ(&again, &cad);
    EXPECT_EQ(h.pgc().PageCount(), 3);
    EXPECT_EQ(h.pgc().ActivePage(), tab);
    EXPECT_EQ(tab->Caption(), "Cadastro");
    // Three calls to Mostra but two forms: showing one again adds no entry.
    EXPECT_EQ(h.main->Gerenciador->Hospedados(), 2u);
    EXPECT_EQ(h.main->Gerenciador->FormDe("frmOutro"), &outro);
}

TEST(FormManager, ClosingTheTabDetachesTheFormWithItsData) {
    Host h;
    auto& cad = h.Mostra<TfrmCadastro>("Cadastro");
    h.Mostra<TfrmOutro>("Outro");
    h.s.Type(cad.edNome, "MARIA");
    TabSheet* tab = h.main->Gerenciador->TabDe(cad);
    // Fire sends the event as the browser's close button would; 200 is the status of an accepted
    // request.
    ASSERT_EQ(h.s.Fire(tab, "close"), 200);
    EXPECT_EQ(h.pgc().PageCount(), 2);
    EXPECT_TRUE(h.pgc().Visible());  // another form tab is still open
    EXPECT_EQ(h.main->Gerenciador->TabDe(cad), nullptr);
    EXPECT_EQ(cad.Parent(), nullptr);
    EXPECT_EQ(cad.edNome->Text(), "MARIA");

    auto& back = h.Mostra<TfrmCadastro>("Cadastro");
    EXPECT_EQ(&back, &cad);
    EXPECT_EQ(cad.edNome->Text(), "MARIA");
    // The new tab goes to the end and not back to its old place: "Outro" has moved from index 2 to
    // 1, and this form from 1 to 2.
    EXPECT_EQ(h.pgc().Page(2)->Name(), "UniTabSheetfrmCadastro");
    EXPECT_EQ(h.pgc().ActivePageIndex(), 2);
    // The browser builds the form again inside its new tab.
    bool criado = false;
    // Sent() holds only the latest exchange, so the create message from the first showing cannot
    // satisfy this. The id is the old one because the form is the same object.
    for (const Json& c : h.s.Sent().OfKind("create")) criado = criado || c["id"] == cad.Id();
    EXPECT_TRUE(criado);
}

TEST(FormManager, ClosingTheLastFormTabHidesThePages) {
    Host h;
    auto& cad = h.Mostra<TfrmCadastro>("Cadastro");
    h.s.Fire(h.main->Gerenciador->TabDe(cad), "close");
    // The home page is still there, so the control is hidden because no form tab is left, not
    // because it is empty.
    EXPECT_EQ(h.pgc().PageCount(), 1);
    EXPECT_FALSE(h.pgc().Visible());
    h.Mostra<TfrmCadastro>("Cadastro");
    EXPECT_TRUE(h.pgc().Visible());
}

TEST(FormManager, AFormThatClosesItselfLosesItsTabAndStaysAlive) {
    Host h;
    auto& cad = h.Mostra<TfrmCadastro>("Cadastro");
    h.s.Type(cad.edNome, "JOÃO");
    // Kept so that the form can be looked up in the session after it closes, without reading an
    // object that might have been freed.
    const uint32_t id = cad.Id();
    h.s.Click(cad.btnSair);
    EXPECT_EQ(h.pgc().PageCount(), 1);
    EXPECT_EQ(h.s.Get().FindById(id), &cad);  // not freed
    // The form is alive but no longer hosted, so the next Mostra must make a new tab instead of
    // looking for the old one.
    EXPECT_EQ(h.main->Gerenciador->Hospedados(), 0u);
    auto& back = h.Mostra<TfrmCadastro>("Cadastro");
    EXPECT_EQ(&back, &cad);
    EXPECT_EQ(cad.edNome->Text(), "JOÃO");
    EXPECT_EQ(h.pgc().PageCount(), 2);
}

}  // namespace
}  // namespace tolv
