// Registry-form states as tables of cases (control kind, tag, name: what
// browsing and editing make of it), the preparation at show time, the
// button bar, error markers, paging, the progress mask and list helpers.
#include <gtest/gtest.h>

#include "common/controles_quorvant.h"
#include "common/prepara_formulario.h"
#include "framework/data/data_module.h"
#include "framework/web/controls.h"
#include "framework/web/test_session.h"

namespace tolv {
namespace {

using namespace fw::web;

// One value for each control class the state rules are tried on. A new value needs a case in Cria
// as well, because the fall-through there returns nullptr and the table test uses the result
// without checking it.
enum class K { Edit, Memo, Number, Combo, Check, Radio, Date, Button, DBEdit, DBMemo, DBNumber, DBCombo, DBLookup, DBDate, DBCheck, DBRadio, Image, DBGrid, Quorvant };

// One row describes a control by what the rules look at, followed by the state expected after
// DesabilitaEdicao and then after HabilitaEdicao on the same control.
struct Caso {
    K kind;
    int tag;
    const char* name;
    // browsing, then editing: enabled, read-only, colour (-2: not checked), text kept
    bool nav_enabled, nav_ro;
    int nav_color;
    bool ed_enabled, ed_ro;
    int ed_color;
    // Defaults to true because losing the text is the exception: in the table only the plain memo
    // with tag 0 is emptied by browsing.
    bool texto_mantido = true;
};

constexpr int X = -2;

Component* Cria(Form& f, K k) {
    switch (k) {
        case K::Edit: return f.Add<Edit>("texto");
        case K::Memo: return f.Add<Memo>("texto");
        case K::Number: return f.Add<NumberEdit>();
        case K::Combo: return f.Add<ComboBox>();
        case K::Check: return f.Add<CheckBox>();
        case K::Radio: return f.Add<RadioGroup>();
        case K::Date: return f.Add<DateTimePicker>();
        case K::Button: return f.Add<Button>("b");
        case K::DBEdit: return f.Add<DBEdit>();
        case K::DBMemo: return f.Add<DBMemo>();
        case K::DBNumber: return f.Add<DBNumberEdit>();
        case K::DBCombo: return f.Add<DBComboBox>();
        case K::DBLookup: return f.Add<DBLookupComboBox>();
        case K::DBDate: return f.Add<DBDateTimePicker>();
        case K::DBCheck: return f.Add<DBCheckBox>();
        case K::DBRadio: return f.Add<DBRadioGroup>();
        case K::Image: return f.Add<DBImage>();
        case K::DBGrid: return f.Add<DBGrid>();
        case K::Quorvant: return f.Add<TUniQuorvantDBComboBox>();
    }
    return nullptr;
}

// Controls without a text of their own report the expected "texto", so the text check in the table
// passes for them and the rows need no special marking.
std::string Texto(Component* c) {
    if (auto* t = dynamic_cast<TextControl*>(c)) return t->Text();
    return "texto";
}

TEST(RegistryStates, ControlsByKindTagAndName) {
    // The same tag means different things by class. Tag 1 on a plain edit gives enabled, read-only
    // and grey in both states, while on DBLookup it stays disabled in both. Tag 2 locks a plain
    // edit in editing by read-only, not by disabling it. With tag 0 a button's name decides:
    // btnSalvar and btnCancelar work while editing, btnIncluir and btnExcluir while browsing. Tag
    // 88 keeps a button or grid enabled throughout, tag 66 keeps a button disabled, and tag 55
    // enables it for editing only, even under a name like btnIncluirAtividade.
    const Caso casos[] = {
        // kind      tag  name                 browse: en     ro     colour   edit: en    ro     colour
        {K::Edit, 0, "edNome", false, false, X, true, false, X},
        {K::Edit, 1, "edCodigo", true, true, kCinza, true, true, kCinza},
        {K::Edit, 2, "edData", false, false, X, true, true, X},
        {K::Edit, 3, "edFiltro", true, false, X, true, false, X},
        {K::Edit, 99, "edPesquisa", true, false, X, true, true, kCinza},
        {K::Memo, 0, "mmObs", false, false, X, true, false, X, false},
        {K::Memo, 1, "mmFixo", true, true, X, true, true, X, true},
        {K::Number, 2, "edTotal", true, false, X, true, false, X},  // not a data control: untouched
        {K::Combo, 0, "cmbTipo", false, false, X, true, false, X},
        {K::Combo, 1, "cmbFixo", true, true, X, true, true, X},
        {K::Combo, 3, "cmbFiltro", true, false, X, true, false, X},
        {K::Check, 0, "chkAtivo", false, false, X, true, false, X},
        {K::Check, 1, "chkFixo", true, false, X, true, false, X},
        {K::Radio, 0, "rgSexo", true, false, X, true, false, X},  // not a data control: untouched
        {K::Date, 0, "dtInicio", false, false, X, true, false, kBranco},
        {K::Date, 1, "dtFixa", true, true, X, true, true, X},
        {K::Date, 3, "dtFiltro", true, false, X, true, false, kBranco},
        {K::Button, 0, "btnIncluir", true, false, X, false, false, X},
        {K::Button, 0, "btnSalvar", false, false, X, true, false, X},
        {K::Button, 0, "btnCancelar", false, false, X, true, false, X},
        {K::Button, 0, "btnBuscaBairro", false, false, X, true, false, X},
        {K::Button, 0, "btnSelecionarTodos", false, false, X, true, false, X},
        {K::Button, 0, "BtnExcluirFoto", false, false, X, true, false, X},
        {K::Button, 0, "btnExcluir", true, false, X, false, false, X},
        {K::Button, 55, "btnIncluirAtividade", false, false, X, true, false, X},
        {K::Button, 66, "btnNunca", false, false, X, false, false, X},
        {K::Button, 88, "btnSalvarSempre", true, false, X, true, false, X},
        {K::DBEdit, 0, "dbeNome", false, false, X, true, false, X},
        {K::DBEdit, 1, "dbeCodigo", true, true, kCinza, true, true, kCinza},
        {K::DBEdit, 2, "dbeCnpj", false, false, X, true, true, X},
        {K::DBEdit, 3, "dbeFiltro", false, false, X, true, false, X},  // tag 3 is for plain edits
        {K::DBMemo, 0, "dbmObs", false, false, X, true, false, kBranco},
        {K::DBMemo, 1, "dbmFixo", true, true, X, true, true, X},
        {K::DBNumber, 0, "dbnValor", false, false, X, true, false, X},
        {K::DBNumber, 2, "dbnTotal", false, false, X, true, true, X},
        {K::DBCombo, 0, "dbcTipo", false, false, X, true, false, X},
        {K::DBCombo, 1, "dbcFixo", true, false, X, true, true, X},
        {K::Quorvant, 0, "dbcPessoa", false, false, X, true, false, X},
        {K::Quorvant, 2, "dbcPessoaFixa", false, false, X, true, true, X},
        {K::DBLookup, 0, "dblBairro", false, false, X, true, false, kBranco},
        {K::DBLookup, 1, "dblFixo", false, false, X, false, false, X},
        {K::DBDate, 0, "dbdVisita", false, false, X, true, false, kBranco},
        {K::DBDate, 1, "dbdCadastro", true, true, X, true, true, X},
        {K::DBCheck, 0, "dbkAtivo", false, false, X, true, false, X},
        {K::DBRadio, 0, "dbrSexo", false, false, X, true, false, X},
        {K::DBRadio, 1, "dbrFixo", true, false, X, true, false, X},
        {K::Image, 0, "imgFoto", false, false, X, true, false, X},
        {K::DBGrid, 0, "dbgLista", true, false, X, false, false, X},
        {K::DBGrid, 9, "dbgAtividades", false, false, X, true, false, X},
        {K::DBGrid, 88, "dbgSempre", true, false, X, true, false, X},
    };
    for (const Caso& c : casos) {
        // A new session and form for each row keep the states set by one control from reaching the
        // next.
        TestSession s;
        auto& f = s.Open<Form>();
        Component* comp = nullptr;
        s.Run([&] {
            comp = Cria(f, c.kind);
            // The text is set after creation because most factories in Cria take none, and before
            // browsing so that a control emptied by DesabilitaEdicao is noticed.
            if (auto* t = dynamic_cast<TextControl*>(comp)) t->SetText("texto", Fire::No);
            // Name and tag must be in place before DesabilitaEdicao runs, as both choose the rule
            // that applies.
            comp->SetName(c.name);
            comp->SetTag(c.tag);
            DesabilitaEdicao(f);
        });
        // Added to each failure message, since the row is otherwise unknown when a check inside
        // the loop fails.
        const std::string ctx = std::string(c.name) + " tag " + std::to_string(c.tag);
        EXPECT_EQ(comp->Enabled(), c.nav_enabled) << "browse " << ctx;
        EXPECT_EQ(comp->ReadOnly(), c.nav_ro) << "browse " << ctx;
        if (c.nav_color != X) {
            EXPECT_EQ(comp->Color(), c.nav_color) << "browse " << ctx;
        }
        // Compares two truth values, so a row with texto_mantido false fails if the text survives,
        // as well as the other way round.
        EXPECT_EQ(Texto(comp) == "texto", c.texto_mantido) << "browse " << ctx;
        // Editing is entered from the browsing state, as the edit columns assume. A control that
        // neither call touches, such as edTotal, therefore shows its initial state in both halves.
        s.Run([&] { HabilitaEdicao(f); });
        EXPECT_EQ(comp->Enabled(), c.ed_enabled) << "edit " << ctx;
        EXPECT_EQ(comp->ReadOnly(), c.ed_ro) << "edit " << ctx;
        if (c.ed_color != X) {
            EXPECT_EQ(comp->Color(), c.ed_color) << "edit " << ctx;
        }
        // Both operations are idempotent.
        s.Run([&] { HabilitaEdicao(f); });
        EXPECT_EQ(comp->Enabled(), c.ed_enabled) << "edit again " << ctx;
        EXPECT_EQ(comp->ReadOnly(), c.ed_ro) << "edit again " << ctx;
    }
}

TEST(RegistryStates, ButtonWithTag1IsNeverTouched) {
    TestSession s;
    auto& f = s.Open<Form>();
    Button* b = nullptr;
    s.Run([&] {
        b = f.Add<Button>("x");
        b->SetName("btnSalvar");
        // With tag 0 the name btnSalvar would be enabled by HabilitaEdicao, as the table shows.
        // Starting disabled makes a wrongly applied rule visible.
        b->SetTag(1);
        b->SetEnabled(false);
        HabilitaEdicao(f);
    });
    EXPECT_FALSE(b->Enabled());
}

TEST(PreparaFormulario, LooksMasksAndDatasetHooks) {
    TestSession s;
    auto& f = s.Open<Form>();
    Button *pequeno = nullptr, *vermelho = nullptr, *busca = nullptr, *buscaComTexto = nullptr, *normal = nullptr;
    DateTimePicker *data = nullptr, *hora = nullptr, *tag2 = nullptr;
    fw::data::DataModule dados("frmTeste");
    auto* lista = dados.AddDataSet("cdsLista");
    // The provider name is the one difference between the two datasets. The one that has it
    // receives the error handlers, and cdsSolta is left without them.
    lista->SetProviderName("dspLista");
    auto* solta = dados.AddDataSet("cdsSolta");
    s.Run([&] {
        auto* pn = f.Add<Panel>();
        pequeno = pn->Add<Button>("");
        // A small button without a caption, 26 by 24, becomes silver and leaves the tab order,
        // while the 90 by 26 one with a caption keeps its look and its tab stop.
        pequeno->SetBounds(0, 0, 26, 24);
        vermelho = pn->Add<Button>("Excluir");
        vermelho->SetTag(56);
        busca = pn->Add<Button>("");
        // The search icon alone brings the waiting mask. The next button has the same icon but
        // also a caption, and gets none.
        busca->SetIcon("search");
        buscaComTexto = pn->Add<Button>("Buscar");
        buscaComTexto->SetIcon("search");
        normal = pn->Add<Button>("Salvar");
        normal->SetBounds(0, 0, 90, 26);
        data = pn->Add<DateTimePicker>();
        data->SetText("01/02/2020", Fire::No);
        hora = pn->Add<DateTimePicker>(DateTimeKind::Time);
        hora->SetText("10:00:00", Fire::No);
        // Tag 2 gives a picker of the default kind the time mask. Unlike the other two pickers it
        // also keeps its text, which is why all three start with one.
        tag2 = pn->Add<DateTimePicker>();
        tag2->SetTag(2);
        tag2->SetText("01/02/2020", Fire::No);
        // The controls sit in a panel rather than on the form itself, so the preparation has to go
        // down through containers to reach them.
        PreparaFormulario(f, "", true, true, &dados);
    });
    EXPECT_TRUE(pequeno->HasCssClass("btn-silver"));
    EXPECT_FALSE(pequeno->TabStop());
    EXPECT_TRUE(vermelho->HasCssClass("btn-red"));
    EXPECT_FALSE(normal->HasCssClass("btn-silver"));
    EXPECT_TRUE(normal->TabStop());
    EXPECT_EQ(busca->ScreenMask(), "Aguarde pesquisando...");
    EXPECT_EQ(buscaComTexto->ScreenMask(), "");
    EXPECT_EQ(data->EditMask(), "99/99/9999");
    EXPECT_EQ(data->Text(), "");
    EXPECT_EQ(hora->EditMask(), "99:99:99");
    EXPECT_EQ(hora->Text(), "");
    EXPECT_EQ(tag2->EditMask(), "99:99:99");
    EXPECT_EQ(tag2->Text(), "01/02/2020");
    // The date completes itself on leaving; nothing else gets a behaviour.
    const auto calls = s.Sent().OfKind("call");
    // Three pickers were prepared but one call is expected: neither the time picker nor the one
    // with tag 2 gets the date completion.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0]["name"], "completeDateOnBlur");
    EXPECT_EQ(calls[0]["id"], data->Id());
    EXPECT_TRUE(lista->OnPostError != nullptr);
    EXPECT_TRUE(lista->OnReconcileError != nullptr);
    EXPECT_TRUE(solta->OnPostError == nullptr);
    // Starts as Skip so that the Cancel checked below can only have been set by the handler.
    fw::data::ReconcileAction acao = fw::data::ReconcileAction::Skip;
    lista->OnReconcileError(*lista, fw::data::ReconcileError("x"), fw::data::UpdateKind::Delete, acao);
    EXPECT_EQ(acao, fw::data::ReconcileAction::Cancel);
    // The post-error handler answers with a message box, so it is called inside the session. The
    // dataset's English text about a missing value is replaced by the module's own wording for a
    // required field.
    s.Run([&] {
        fw::data::DataAction a = fw::data::DataAction::Fail;
        lista->OnPostError(*lista, fw::data::DataSetError("Field 'PV_DESCRI' must have a value"), a);
    });
    EXPECT_TRUE(s.Sent().HasMessage("Atenção!!! \n\nCampo de preencimento obrigatório não informado!!!\n\nFavor informar um valor"));
}

TEST(TemaBarraProgresso, ClassesColoursAndGradients) {
    using T = fw::web::ProgressTheme;
    // Theme names are matched without regard to case, and an empty name gives the default
    // gradient. A single colour is kept as a plain colour. A list with commas becomes a gradient:
    // a leading direction is split off and put in lower case, and the colours are trimmed and
    // joined again with ", ". Without a direction it is "top", so "red, blue" gives top with both
    // colours, while "45deg,red,green,blue" keeps 45deg.
    const std::pair<const char*, T> casos[] = {
        {"", T{.css_class = "gradient-theme"}},
        {"gradientgreen", T{.css_class = "gradient-theme"}},
        {"CorTema", T{.css_class = "background-theme"}},
        {"GRADIENTPRATA", T{.css_class = "gradient-theme-silver"}},
        {"gradientCinza", T{.css_class = "gradient-theme-silver"}},
        {"#ff8800", T{.color = "#ff8800"}},
        {"Right, #fff , #000", T{.direction = "right", .colors = "#fff, #000"}},
        {"red, blue", T{.direction = "top", .colors = "red, blue"}},
        {"45deg,red,green,blue", T{.direction = "45deg", .colors = "red, green, blue"}},
    };
    for (const auto& [tema, esperado] : casos) EXPECT_EQ(TemaDaBarra(tema), esperado) << tema;

    // The preparation gives a bar the default theme, from empty.
    TestSession s;
    auto& f = s.Open<Form>();
    fw::web::ProgressBar* barra = nullptr;
    s.Run([&] {
        barra = f.Add<fw::web::ProgressBar>();
        // Position and theme start away from the expected values, so the checks below prove that
        // the preparation resets both, including the old colour.
        barra->SetPosition(40);
        barra->SetTheme({.color = "red"});
        PreparaFormulario(f, "", false);
    });
    EXPECT_EQ(barra->Theme(), T{.css_class = "gradient-theme"});
    EXPECT_EQ(barra->Position(), 0);
}

TEST(PreparaFormulario, KeyNavigationOnlyWhereTheFormHasIt) {
    // Tab is left to the browser on every form; the rest only where navigation is on.
    TestSession s;
    auto& com = s.Open<Form>();
    auto& sem = s.Open<Form>();
    s.Run([&] {
        // Tab handling starts switched on in both forms, so finding it off afterwards is the work
        // of the preparation and not a default.
        com.SetKeyNavigation({.enabled = true, .handle_tabs = true});
        sem.SetKeyNavigation({.handle_tabs = true});
        PreparaFormulario(com);
        PreparaFormulario(sem);
    });
    // Enter moves forward and the Up key, with its flag set, moves back. Neither was given above,
    // so both come from the preparation.
    const KeyNavigation& k = com.KeyNavigation();
    EXPECT_TRUE(k.enabled);
    EXPECT_EQ(k.next, KeyStroke{kKeyEnter});
    EXPECT_EQ(k.prior, (KeyStroke{kKeyUp, true}));
    EXPECT_TRUE(k.select_text);
    EXPECT_FALSE(k.cycle);
    EXPECT_FALSE(k.handle_tabs);
    // With navigation off the result equals a default KeyNavigation: the Tab handling is cleared,
    // but no keys are filled in.
    EXPECT_EQ(sem.KeyNavigation(), KeyNavigation{});
}

TEST(OrganizaBotoes, PlacesVisibleButtonsInTabOrderOnTheTopOfIncluir) {
    TestSession s;
    auto& f = s.Open<Form>();
    Button *incluir = nullptr, *alterar = nullptr, *excluir = nullptr, *oculto = nullptr, *fora = nullptr;
    s.Run([&] {
        auto* barra = f.Add<Panel>();
        auto botao = [&](const char* nome, int ordem, int top) {
            auto* b = barra->Add<Button>(nome);
            b->SetName(nome);
            b->SetTabOrder(ordem);
            // The shared left of 400 shows which buttons were moved, and the differing tops show
            // whose top the row takes.
            b->SetBounds(400, top, 88, 26);
            return b;
        };
        // Created ahead of btnIncluir on purpose: placing by creation order instead of tab order
        // would put it first and fail the checks.
        excluir = botao("btnExcluir", 3, 40);
        incluir = botao("btnIncluir", 1, 7);
        alterar = botao("btnAlterar", 2, 50);
        oculto = botao("btnImprimir", 4, 60);
        oculto->SetVisible(false);
        fora = botao("btnSair", 5, 70);
        fora->SetTag(99);
        OrganizaBotoes(f);
    });
    // The row starts at 5 and advances by the width of 88 plus a gap of 3, giving 5, 96 and 187.
    EXPECT_EQ(incluir->Left(), 5);
    EXPECT_EQ(alterar->Left(), 96);
    EXPECT_EQ(excluir->Left(), 187);
    // 7 is the top btnIncluir was created with. Excluir started at 40 and Alterar at 50, and both
    // are brought to it.
    EXPECT_EQ(excluir->Top(), 7);
    EXPECT_EQ(alterar->Top(), 7);
    EXPECT_EQ(oculto->Left(), 400);  // hidden and tag-99 buttons keep their places
    EXPECT_EQ(fora->Left(), 400);
    EXPECT_EQ(fora->Top(), 70);
}

TEST(MarcaErroCampo, MarksWithTextAndClearsOnlyWhatWasMarked) {
    TestSession s;
    auto& f = s.Open<Form>();
    Edit* ed = nullptr;
    ComboBox* cmb = nullptr;
    DateTimePicker* dt = nullptr;
    s.Run([&] {
        ed = f.Add<Edit>();
        cmb = f.Add<ComboBox>();
        dt = f.Add<DateTimePicker>();
        // The message reaches the browser as it was given, tags included, so what becomes of them
        // is up to the script that shows it.
        MarcaErroCampo(*ed, "O nome é <b>obrigatório</b>!");
        MarcaErroCampo(*cmb, "Escolha o tipo");
        MarcaErroCampo(*dt, "Data inválida");
    });
    auto calls = s.Sent().OfKind("call");
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0]["name"], "markFieldError");
    EXPECT_EQ(calls[0]["args"]["message"], "O nome é <b>obrigatório</b>!");
    // The icon name follows the class of the control: the plain one for the edit, and one with a
    // suffix for the combo box and the date picker.
    EXPECT_EQ(calls[0]["args"]["icon"], "tooltip-icon");
    EXPECT_EQ(calls[1]["args"]["icon"], "tooltip-icon-combo");
    EXPECT_EQ(calls[2]["args"]["icon"], "tooltip-icon-date");
    // Browsing clears the markers that are shown, once.
    s.Run([&] { DesabilitaEdicao(f); });
    calls = s.Sent().OfKind("call");
    ASSERT_EQ(calls.size(), 2u);  // the date picker's marker stays (its row clears none)
    // An empty message through the same call takes a marker away, so clearing has no command of
    // its own.
    EXPECT_EQ(calls[0]["args"]["message"], "");
    // The first pass left nothing more for browsing to clear, so a repeated call sends nothing to
    // the browser.
    s.Run([&] { DesabilitaEdicao(f); });
    EXPECT_TRUE(s.Sent().OfKind("call").empty());
}

TEST(ListHelpers, GridPagingFromItsHeight) {
    TestSession s;
    auto& f = s.Open<Form>();
    DBGrid *lista = nullptr, *solta = nullptr;
    s.Run([&] {
        lista = f.Add<DBGrid>();
        lista->SetHeight(322);
        // Sorting is switched off by hand so that finding it on again proves the preparation
        // enables it on the columns.
        lista->AddColumn("NOME").sortable = false;
        solta = f.Add<DBGrid>();  // laid out by its container: no height yet
        PreparaFormulario(f);
    });
    EXPECT_EQ(lista->PageSize(), 11);
    EXPECT_TRUE(lista->Columns()[0].sortable);
    // Without a height there is nothing to compute the rows from, and the grid is left with pages
    // of 25.
    EXPECT_EQ(solta->PageSize(), 25);
    // The size depends on the one already stored, so the order of the two adjustments matters. The
    // preparation stored 11, and this call works from 11 and ends at 7. Starting from 25 with the
    // same flag gives 8, as the next test shows.
    s.Run([&] { AjustaPaginacaoGrid(*lista, true); });
    EXPECT_EQ(lista->PageSize(), 7);  // round(10.48) - 3: the store size is 11 now, under 16
}

TEST(ListHelpers, PagingProgressAndCounters) {
    // The values here fit (height - 60) / 25: 262 / 25 = 10.48 for 322 and 62 / 25 = 2.48 for 122.
    // The extra row appears with a stored size of 25, but not with 10 or 0.
    EXPECT_EQ(TamanhoPaginaGrid(322, 25, false), 11);  // round(10.48) + 1
    EXPECT_EQ(TamanhoPaginaGrid(322, 25, true), 8);
    EXPECT_EQ(TamanhoPaginaGrid(322, 10, false), 10);
    EXPECT_EQ(TamanhoPaginaGrid(122, 0, false), 2);   // round(2.48); store size at least 1

    // Carries the last known total from call to call. The first call stores 10, the second passes
    // 0 as its total and still shows 10, and the third replaces it with 12.
    int lembrado = 0;
    EXPECT_EQ(TextoMascaraProgresso(true, "Aguarde...", 0, 10, lembrado), "Aguarde...  ( 0 de 10 )");
    EXPECT_EQ(TextoMascaraProgresso(true, "Aguarde...", 3, 0, lembrado), "Aguarde...  ( 3 de 10 )");
    EXPECT_EQ(TextoMascaraProgresso(true, "Aguarde...", 4, 12, lembrado), "Aguarde...  ( 4 de 12 )");
    // With position and total both 0 the text comes back alone, its trailing space kept, even
    // though a total was stored before.
    EXPECT_EQ(TextoMascaraProgresso(true, "Aguarde... ", 0, 0, lembrado), "Aguarde... ");
    EXPECT_EQ(TextoMascaraProgresso(false, "Aguarde... ", 0, 0, lembrado), "");
    lembrado = 0;
    // With no total given or remembered, the position stands in for it, so the counter never reads
    // "5 de 0".
    EXPECT_EQ(TextoMascaraProgresso(true, "X", 5, 0, lembrado), "X  ( 5 de 5 )");

    fw::data::ClientDataSet ds("cdsLista");
    ds.AddFieldDef({.name = "CODIGO", .type = fw::data::FieldType::Integer});
    ds.AddFieldDef({.name = "NOME", .type = fw::data::FieldType::String, .size = 40});
    Label rotulo;
    // The dataset has fields but has not been created yet. Both helpers must cope with that: the
    // position reads 1 and the counter "0/0".
    EXPECT_EQ(PegaPosicao(ds), 1);
    ExibeContador(ds, rotulo);
    EXPECT_EQ(rotulo.Caption(), "0/0");
    ds.CreateDataSet();
    for (int i = 1; i <= 7; ++i) {
        ds.Append();
        ds.FieldByName("CODIGO").SetAsInteger(i);
        // Names run from G down to A while the codes run from 1 to 7, so sorting by name reverses
        // the code order and the direction can be read from the first code.
        ds.FieldByName("NOME").SetAsString(std::string(1, char('H' - i)));
        ds.Post();
    }
    // 8 lies past the seven records, and the call leaves the dataset on the last one instead of
    // failing.
    VoltaPosicao(ds, 8);
    EXPECT_EQ(ds.RecNo(), 7);
    VoltaPosicao(ds, 3);
    EXPECT_EQ(PegaPosicao(ds), 3);
    ExibeContador(ds, rotulo);
    EXPECT_EQ(rotulo.Caption(), "3/7");

    CriaIndices(ds);
    // Two fields with an ascending and a descending index each make four.
    ASSERT_EQ(ds.IndexDefs().size(), 4u);
    EXPECT_EQ(ds.IndexDefs()[3].name, "NOME_index_des");
    EXPECT_TRUE(ds.IndexDefs()[3].descending);
    CriaIndices(ds);
    EXPECT_EQ(ds.IndexDefs().size(), 4u);  // once
    // The last argument is true for ascending: A comes first, which is code 7. With false the
    // first name is G, code 1.
    OrdenaIndice(ds, "NOME", true);
    // The position is set explicitly after choosing the order, so the check reads the first record
    // of the new order whatever record was current before.
    ds.First();
    EXPECT_EQ(ds.FieldByName("CODIGO").AsInteger(), 7);
    OrdenaIndice(ds, "NOME", false);
    ds.First();
    EXPECT_EQ(ds.FieldByName("CODIGO").AsInteger(), 1);
}

}  // namespace
}  // namespace tolv
