// The server runs an event only for a control the user could operate right
// now, and takes typed values only from controls that could take them: what
// the page hides, greys out or covers with a dialog is refused whatever the
// browser posts.
#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <sstream>

#include "framework/web/controls.h"
#include "framework/web/test_session.h"

using namespace fw::web;

namespace {

// A form with one control for each way of being out of reach. The click, node and double-click
// handlers add to the same counter, so a test sees at once whether a refused event ran something.
// The two buttons that open windows do not count, which keeps the expected totals simple.
class Janela : public Form {
public:
    explicit Janela(Session& s) : Form(s) {
        SetName("frmJanela");
        painel = Add<Panel>();
        dentro = painel->Add<Button>("Dentro");
        dentro->OnClick.Connect([this] { ++clicks; });
        botao = Add<Button>("Botão");
        botao->OnClick.Connect([this] { ++clicks; });
        abre = Add<Button>("Abre");
        abre->OnClick.Connect([this] {
            // The pointer is stored before ShowModal, so a test can reach the new window while it
            // is open.
            modal = &GetSession().CreateForm<Janela>();
            modal->ShowModal();
        });
        pergunta = Add<Button>("Pergunta");
        pergunta->OnClick.Connect([this] { GetSession().MessageDialog("Certo?", MessageIcon::Question, mbYesNo); });
        edit = Add<Edit>();
        arvore = Add<Tree>();
        // Parent 0 puts a node at the top level; the number returned serves as parent for the
        // nodes below it.
        const int grupo = arvore->AddNode(0, "Grupo");
        visivel = arvore->AddNode(grupo, "Visível");
        oculto = arvore->AddNode(grupo, "Oculto");
        // The node is copied, changed and handed back through UpdateNode, since editing the copy
        // alone would not touch the tree.
        TreeNode n = *arvore->FindNode(oculto);
        n.visible = false;
        arvore->UpdateNode(n);
        grupo_oculto = arvore->AddNode(0, "Grupo oculto");
        // This leaf is visible by its own flag and out of sight only through its parent, so a
        // check of the node alone would let it pass.
        sob_oculto = arvore->AddNode(grupo_oculto, "Folha");
        n = *arvore->FindNode(grupo_oculto);
        n.visible = false;
        arvore->UpdateNode(n);
        arvore->OnNodeClick.Connect([this](const TreeNode&) { ++clicks; });
        paginas = Add<PageControl>();
        lista = paginas->AddPage("Lista");
        cadastro = paginas->AddPage("Cadastro");
        // Closable, so that a refused close can be blamed on the hidden tab and not on a sheet
        // that never closes.
        cadastro->SetClosable(true);
        no_cadastro = cadastro->Add<Button>("Salvar");
        no_cadastro->OnClick.Connect([this] { ++clicks; });
        grade = Add<Grid>();
        grade->SetColumns({{.field = "A", .title = "A"}});
        // Two rows make 0 and 1 the valid indexes; a post for row 7 has nothing to act on.
        grade->SetRows({{"1"}, {"2"}});
        grade->OnDblClick.Connect([this] { ++clicks; });
    }
    Panel* painel;
    Button* dentro;
    Button* botao;
    Button* abre;
    Button* pergunta;
    Edit* edit;
    Tree* arvore;
    int visivel, oculto, grupo_oculto, sob_oculto;
    PageControl* paginas;
    TabSheet* lista;
    TabSheet* cadastro;
    Button* no_cadastro;
    Grid* grade;
    Janela* modal = nullptr;
    int clicks = 0;
};

TEST(Operability, EventsForWhatTheUserCannotOperateAreRefusedBeforeAnythingRuns) {
    // The target is a function because every case opens a fresh form, whose controls do not exist
    // yet when the table is built. A null prepara means the form is used as constructed.
    struct Caso {
        const char* nome;
        std::function<void(Janela&)> prepara;
        std::function<Component*(Janela&)> alvo;
        const char* evento;
        Json params;
    };
    const Caso casos[] = {
        {"hidden button", [](Janela& f) { f.botao->SetVisible(false); }, [](Janela& f) { return f.botao; }, "click", {}},
        {"button in a hidden panel", [](Janela& f) { f.painel->SetVisible(false); }, [](Janela& f) { return f.dentro; },
         "click", {}},
        {"disabled button", [](Janela& f) { f.botao->SetEnabled(false); }, [](Janela& f) { return f.botao; }, "click", {}},
        {"button in a disabled panel", [](Janela& f) { f.painel->SetEnabled(false); }, [](Janela& f) { return f.dentro; },
         "click", {}},
        {"form closed", [](Janela& f) { f.Close(); }, [](Janela& f) { return f.botao; }, "click", {}},
        {"hidden tree node", nullptr, [](Janela& f) { return f.arvore; }, "click", Json{{"oculto", 0}}},
        {"node under a hidden group", nullptr, [](Janela& f) { return f.arvore; }, "click", Json{{"sob_oculto", 0}}},
        {"node that does not exist", nullptr, [](Janela& f) { return f.arvore; }, "click", {{"node", 999}}},
        {"control on a page the user cannot bring up", [](Janela& f) { f.paginas->SetTabsVisible(false); },
         [](Janela& f) { return f.no_cadastro; }, "click", {}},
        {"close of a hidden tab", [](Janela& f) { f.cadastro->SetTabVisible(false); },
         [](Janela& f) { return f.cadastro; }, "close", {}},
        {"grid row that does not exist", nullptr, [](Janela& f) { return f.grade; }, "dblclick", {{"row", 7}}},
        {"cell of a read-only grid", [](Janela& f) { f.grade->SetReadOnly(true); }, [](Janela& f) { return f.grade; },
         "edit", {{"row", 0}, {"field", "A"}, {"text", "x"}}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TestSession s;
        auto& f = s.Open<Janela>();
        if (c.prepara) s.Run([&] { c.prepara(f); });
        // Cases written with {} hold a null Json. They are posted with an empty object, so the
        // shape of the parameters cannot be what gets them refused.
        Json params = c.params.is_null() ? Json::object() : c.params;
        // Tree cases name their node by the member that holds its number.
        if (params.contains("oculto")) params = {{"node", f.oculto}};
        if (params.contains("sob_oculto")) params = {{"node", f.sob_oculto}};
        // The text travels with the next post, the one about to be refused, and so shows whether
        // values are stored before the event is judged.
        s.Type(f.edit, "FORJADO");
        // Kept for the close case: a sheet removed in spite of the refusal would not show in the
        // click counter.
        const int pages = f.paginas->PageCount();
        EXPECT_EQ(s.Fire(c.alvo(f), c.evento, params), 422);
        EXPECT_EQ(f.clicks, 0);
        EXPECT_EQ(f.edit->Text(), "");  // the values of a refused post go nowhere either
        EXPECT_EQ(f.paginas->PageCount(), pages);
        // The session goes on.
        s.Run([&] {
            // Show reopens the form for the closed case, and the two setters undo the cases that
            // changed botao. It sits directly on the form, so a hidden or disabled panel does not
            // matter to it.
            f.Show();
            f.botao->SetVisible(true);
            f.botao->SetEnabled(true);
        });
        EXPECT_EQ(s.Click(f.botao), 200);
        EXPECT_EQ(f.clicks, 1);
    }
}

TEST(Operability, ASessionsRefusalsAreOneWarningThenDebugLines) {
    std::ostringstream texto;
    auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(texto);
    // Level first, then the bare message, so lines can be counted by how they begin.
    sink->set_pattern("%l %v");
    // The default logger is shared by the whole process and the sink writes into a local stream,
    // so it has to come out again before this test returns.
    spdlog::default_logger()->sinks().push_back(sink);
    const auto nivel = spdlog::default_logger()->level();
    // At spdlog's usual info level the debug lines would be dropped before they reach the sink.
    spdlog::default_logger()->set_level(spdlog::level::debug);
    TestSession s;
    auto& f = s.Open<Janela>();
    s.Run([&] { f.botao->SetVisible(false); });
    // EXPECT and not ASSERT: leaving early would skip the restoring below and keep a sink whose
    // stream is gone.
    for (int i = 0; i < 50; ++i) EXPECT_EQ(s.Click(f.botao), 422);
    spdlog::default_logger()->set_level(nivel);
    spdlog::default_logger()->sinks().pop_back();
    const std::string log = texto.str();
    size_t avisos = 0, debug = 0;
    std::istringstream in(log);
    for (std::string l; std::getline(in, l);) {
        // rfind with position 0 looks at the start of the line only, so the words further inside a
        // message do not count.
        if (l.rfind("warning sessão ", 0) == 0) ++avisos;
        if (l.rfind("debug sessão ", 0) == 0) ++debug;
    }
    EXPECT_EQ(avisos, 1u) << log;
    // Of 50 refusals the first is the warning, which leaves 49.
    EXPECT_EQ(debug, 49u) << log;
    EXPECT_NE(log.find("evento click recusado em"), std::string::npos) << log;
}

TEST(Operability, WhatLiesBeneathAnOpenDialogIsRefusedButTheDialogItselfAnswers) {
    TestSession s;
    auto& f = s.Open<Janela>();
    ASSERT_EQ(s.Click(f.abre), 200);
    // The next line dereferences the pointer, so the test must stop here if no window was made.
    ASSERT_NE(f.modal, nullptr);
    Janela& m = *f.modal;
    EXPECT_EQ(s.Click(f.botao), 422);           // beneath the modal form
    EXPECT_EQ(s.Click(m.botao), 200);           // the modal form's own
    EXPECT_EQ(m.clicks, 1);
    // A window the modal form shows lies above it.
    Janela* acima = nullptr;
    // Created while the modal form is open and shown without being modal itself, so it neither
    // falls under the block nor adds one.
    s.Run([&] {
        acima = &s.Get().CreateForm<Janela>();
        acima->Show();
    });
    EXPECT_EQ(s.Click(acima->botao), 200);
    // A message box takes everything until answered.
    ASSERT_EQ(s.Click(m.pergunta), 200);
    ASSERT_FALSE(s.OpenDialog().is_null());
    // The same button worked before the question came up; its own form being on top no longer
    // helps while a message box is open.
    EXPECT_EQ(s.Click(m.botao), 422);
    EXPECT_EQ(m.clicks, 1);
    EXPECT_EQ(s.Answer(mrYes), 200);
    EXPECT_EQ(s.Click(m.botao), 200);
    EXPECT_EQ(m.clicks, 2);
    // The modal result ends the dialog and frees the form beneath. The window still shown above is
    // not modal and does not hold it back.
    s.Run([&] { m.SetModalResult(mrOk); });
    EXPECT_EQ(s.Click(f.botao), 200);
    // Just this last click counts: the one refused earlier left no trace, and opening the dialog
    // does not add to the counter.
    EXPECT_EQ(f.clicks, 1);
}

TEST(Operability, ValuesOfControlsTheUserCouldNotTypeInAreIgnored) {
    TestSession s;
    auto& f = s.Open<Janela>();
    auto* desabilitado = f.Add<Edit>();
    auto* somente_leitura = f.Add<Edit>();
    auto* oculto = f.Add<Edit>();
    auto* marcado = f.Add<CheckBox>("Ativo");
    // Setting the originals from code works whatever the state of the control; the limits apply to
    // what the browser sends.
    s.Run([&] {
        desabilitado->SetText("original");
        desabilitado->SetEnabled(false);
        somente_leitura->SetText("original");
        somente_leitura->SetReadOnly(true);
        oculto->SetText("original");
        oculto->SetVisible(false);
        marcado->SetEnabled(false);
        // Without tabs the user has no way to change pages, which makes a posted page index as
        // implausible as text in a disabled box.
        f.paginas->SetTabsVisible(false);
    });
    // These values pile up and go out together with the click below, mixed with one that is
    // allowed.
    for (Edit* e : {desabilitado, somente_leitura, oculto}) s.Type(e, "FORJADO");
    s.SetValue(marcado, "Checked", true);
    s.SetValue(f.paginas, "ActivePageIndex", 1);  // no tab to choose it by
    s.Type(f.edit, "digitado");
    // The post succeeds: a value for a control out of reach is dropped by itself, unlike a
    // forbidden event, which is refused with 422 along with its values.
    EXPECT_EQ(s.Click(f.botao), 200);
    EXPECT_EQ(f.clicks, 1);
    for (Edit* e : {desabilitado, somente_leitura, oculto}) EXPECT_EQ(e->Text(), "original");
    EXPECT_FALSE(marcado->Checked());
    EXPECT_EQ(f.paginas->ActivePageIndex(), 0);
    // The page shows again what the server holds.
    for (Edit* e : {desabilitado, somente_leitura, oculto}) EXPECT_EQ(s.Sent().LastSet(int(e->Id()), "Text"), "original");
    EXPECT_EQ(s.Sent().LastSet(int(marcado->Id()), "Checked"), false);
    EXPECT_EQ(s.Sent().LastSet(int(f.paginas->Id()), "ActivePageIndex"), 0);
    // Null means no Text was sent back for this box. The browser already shows what was accepted,
    // so only the dropped values need correcting.
    EXPECT_TRUE(s.Sent().LastSet(int(f.edit->Id()), "Text").is_null());
    EXPECT_EQ(f.edit->Text(), "digitado");  // the rest of the post goes in
    // A read-only grid still takes the rows the user picks.
    s.Run([&] { f.grade->SetReadOnly(true); });
    // Picking rows is not editing, so it passes here where the edit event on a read-only grid is
    // refused.
    s.SetValue(f.grade, "SelectedRows", Json::array({1}));
    EXPECT_EQ(s.Click(f.botao), 200);
    EXPECT_EQ(f.grade->SelectedRows(), std::vector<int>{1});
}

}  // namespace
