// A server with the framework's own test forms, for the browser tests.
// Prints "PORT <n>" once listening and serves until its input closes.
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <thread>
#include <string>

#include "framework/data/client_dataset.h"
#include "framework/data/data_source.h"
#include "framework/data/field.h"
#include "framework/web/application.h"
#include "framework/web/components/grid_menu.h"
#include "framework/web/controls.h"
#include "framework/web/server.h"

using namespace fw::web;

namespace {

// Modal dialog used by TfrmTeste::btnDialogoClick, which clears edValor before showing it and
// reads it back afterwards. That is why the edit is public.
class TfrmDialogo : public Form {
public:
    explicit TfrmDialogo(Session& s) : Form(s) {
        SetName("frmDialogo");
        SetCaption("Diálogo de teste");
        SetBounds(0, 0, 360, 170);
        auto* lbl = Add<Label>("Confirma a operação?");
        lbl->SetBounds(16, 16, 300, 20);
        edValor = Add<Edit>();
        edValor->SetName("edValor");
        edValor->SetBounds(16, 44, 320, 24);
        btnOk = Add<Button>("OK");
        btnOk->SetName("btnOk");
        btnOk->SetBounds(76, 90, 100, 28);
        // The button needs no click handler: its modal result ends the dialog and becomes the
        // value ShowModal returns. btnCancelar works the same way with mrCancel.
        btnOk->SetModalResult(mrOk);
        btnOk->SetDefault(true);
        btnCancelar = Add<Button>("Cancelar");
        btnCancelar->SetName("btnCancelar");
        btnCancelar->SetBounds(184, 90, 100, 28);
        btnCancelar->SetModalResult(mrCancel);
    }
    Edit* edValor;
    Button* btnOk;
    Button* btnCancelar;
};

// A page whose Enter and Ctrl+Up move along a tab order that is not the
// order the controls were added in.
class TfrmTeclas : public Form {
public:
    // Tab orders count within each parent. At the top level they are pnDados 0, mmObs 1,
    // edDesligado 2 and edUltimo 3; inside the panel, edNome 0 and edCidade 1. The path is
    // therefore edNome, edCidade, mmObs, edUltimo, with the disabled edit passed over, while the
    // order of creation begins with edUltimo.
    explicit TfrmTeclas(Session& s) : Form(s) {
        SetName("frmTeclas");
        SetPage(true);
        // The key pair gives the backward key and its Ctrl flag. With cycle off, the path has two
        // ends, edNome and edUltimo, instead of joining them.
        SetKeyNavigation({.enabled = true, .prior = {kKeyUp, true}, .select_text = true, .cycle = false});
        edUltimo = Campo(this, "edUltimo", 3, 160);
        auto* pnDados = Add<Panel>();
        pnDados->SetName("pnDados");
        pnDados->SetTabOrder(0);
        pnDados->SetBounds(0, 0, 600, 70);
        edCidade = Campo(pnDados, "edCidade", 1, 40);
        // Fire::No sets the text without raising the change event. The starting text gives
        // select_text something to select when the focus arrives here.
        edCidade->SetText("SÃO PAULO", Fire::No);
        edNome = Campo(pnDados, "edNome", 0, 10);
        mmObs = Add<Memo>();
        mmObs->SetName("mmObs");
        mmObs->SetTabOrder(1);
        mmObs->SetBounds(10, 70, 300, 60);
        mmObs->SetHint("Observação");
        edDesligado = Campo(this, "edDesligado", 2, 135);
        // Disabled on purpose between mmObs and edUltimo, so that moving either way has to step
        // over it.
        edDesligado->SetEnabled(false);
    }
    // The parent decides both which group the tab order counts in and what the top is measured
    // from: edNome at 10 lies inside pnDados, edUltimo at 160 on the form itself.
    Edit* Campo(Component* pai, const char* nome, int ordem, int topo) {
        auto* e = pai->Add<Edit>();
        e->SetName(nome);
        e->SetTabOrder(ordem);
        e->SetBounds(10, topo, 200, 24);
        // Skips the two-letter prefix, so "edUltimo" gets the hint "Ultimo". Names passed in must
        // have at least two characters, or the pointer would run past the end.
        e->SetHint(nome + 2);
        return e;
    }
    Edit *edUltimo, *edCidade, *edNome, *edDesligado;
    Memo* mmObs;
};

// The main test page, with a tab of plain controls, a tab that can be closed and a tab with a grid
// over an in-memory dataset. Most handlers leave their result in lblStatus or in a message, which
// is what a browser test can read back.
class TfrmTeste : public Form {
public:
    explicit TfrmTeste(Session& s) : Form(s) {
        SetName("frmTeste");
        SetPage(true);
        pnTopo = Add<Panel>();
        pnTopo->SetAlign(Align::Top);
        pnTopo->SetHeight(40);
        pnTopo->SetCaption("");
        auto* titulo = pnTopo->Add<Label>("Cadastro de teste");
        titulo->SetName("lblTitulo");
        titulo->SetBounds(10, 10, 300, 20);
        titulo->SetBold(true);

        pgc = Add<PageControl>();
        pgc->SetName("pgcPrincipal");
        pgc->SetAlign(Align::Client);
        tsCadastro = pgc->AddPage("   Cadastro   ");
        tsOutra = pgc->AddPage("Outra");
        tsOutra->SetClosable(true);
        tsOutra->Add<Label>("Página que fecha")->SetBounds(10, 10, 200, 20);

        // A list page: a grid over a dataset and an edit of its current record.
        using fw::data::FieldDef;
        using fw::data::FieldType;
        // The order matters: the fields are defined, CreateDataSet opens the empty dataset with
        // them, and only then can records be appended.
        m_cds.SetFieldDefs({FieldDef{.name = "CODIGO", .type = FieldType::Integer, .display_label = "Código"},
                            FieldDef{.name = "NOME", .type = FieldType::String, .size = 40, .display_label = "Nome"}});
        m_cds.CreateDataSet();
        const char* nomes[] = {"CARLA", "ANA", "BEATRIZ", "<b>DANI</b>", "EVA"};
        // The five names repeat over 30 records: i = 0 gives 1 and "CARLA 1", i = 3 gives 4 and
        // "<b>DANI</b> 4", i = 5 starts over with "CARLA 6". With the grid's page size of 10 this
        // fills three pages, and the names are not in alphabetical order, so sorting by them makes
        // a visible change.
        for (int i = 0; i < 30; ++i) m_cds.AppendRecord({i + 1, std::string(nomes[i % 5]) + " " + std::to_string(i + 1)});
        // Appending leaves the last record current. Going back to the first makes the edit and the
        // grid start at "CARLA 1".
        m_cds.First();
        tsLista = pgc->AddPage("Lista");
        dbeNome = tsLista->Add<DBEdit>();
        dbeNome->SetName("dbeNome");
        dbeNome->SetAlign(Align::Top);
        dbeNome->SetHeight(24);
        // The edit and the grid share m_src and so the same current record: choosing another row
        // in the grid changes what this edit shows.
        dbeNome->SetDataSource(&m_src);
        dbeNome->SetDataField("NOME");
        dbeNome->SetHint("Nome");
        dbgLista = tsLista->Add<DBGrid>();
        dbgLista->SetName("dbgLista");
        dbgLista->SetAlign(Align::Client);
        dbgLista->SetPageSize(10);
        dbgLista->SetLoadMask("Carregando dados ...");
        dbgLista->SetDataSource(&m_src);
        dbgLista->OnDblClick.Connect(this, &TfrmTeste::dbgListaDblClick);
        pmLista = tsLista->Add<GridMenu>();
        pmLista->SetGrid(dbgLista);
        // In the usual menu notation "-" is a separator line and "&" marks the access key. The
        // handler gets the item as text, not as an index.
        pmLista->SetItems({"Mostrar", "-", "&Coluna"});
        pmLista->OnItemClick.Connect(this, &TfrmTeste::pmListaClick);

        auto* lbl = tsCadastro->Add<Label>("Nome");
        lbl->SetBounds(10, 12, 60, 20);
        edNome = tsCadastro->Add<Edit>();
        edNome->SetName("edNome");
        edNome->SetCharCase(CharCase::Upper);
        edNome->SetBounds(80, 10, 240, 24);
        edData = tsCadastro->Add<DateTimePicker>();
        edData->SetName("edData");
        edData->SetBounds(330, 10, 130, 24);
        edData->SetHint("Data");
        btnSalvar = tsCadastro->Add<Button>("Salvar");
        btnSalvar->SetName("btnSalvar");
        btnSalvar->SetBounds(80, 44, 100, 28);
        btnSalvar->OnClick.Connect(this, &TfrmTeste::btnSalvarClick);
        btnDialogo = tsCadastro->Add<Button>("Abrir diálogo");
        btnDialogo->SetName("btnDialogo");
        btnDialogo->SetBounds(190, 44, 120, 28);
        btnDialogo->OnClick.Connect(this, &TfrmTeste::btnDialogoClick);
        btnTexto = tsCadastro->Add<Button>("Texto");
        btnTexto->SetName("btnTexto");
        btnTexto->SetBounds(320, 44, 80, 28);
        btnTexto->OnClick.Connect(this, &TfrmTeste::btnTextoClick);
        btnContar = tsCadastro->Add<Button>("Contar");
        btnContar->SetName("btnContar");
        btnContar->SetBounds(410, 44, 80, 28);
        btnContar->OnClick.Connect(this, &TfrmTeste::btnContarClick);
        btnDemorar = tsCadastro->Add<Button>("Demorar");
        btnDemorar->SetName("btnDemorar");
        btnDemorar->SetBounds(600, 44, 90, 28);
        // Goes with the three-second wait in btnDemorarClick, which leaves the mask on screen long
        // enough to be seen.
        btnDemorar->SetScreenMask("Aguarde ...");
        btnDemorar->OnClick.Connect(this, &TfrmTeste::btnDemorarClick);
        btnSair = tsCadastro->Add<Button>("Encerrar");
        btnSair->SetName("btnSair");
        btnSair->SetBounds(500, 44, 90, 28);
        btnSair->OnClick.Connect(this, &TfrmTeste::btnSairClick);
        pbProgresso = tsCadastro->Add<ProgressBar>();
        pbProgresso->SetName("pbProgresso");
        pbProgresso->SetBounds(600, 84, 120, 16);
        pbProgresso->SetHint("Progresso");
        pbProgresso->SetPosition(50);
        pbProgresso->SetTheme({.direction = "left", .colors = "#ff0000, #0000ff"});
        lblStatus = tsCadastro->Add<Label>();
        lblStatus->SetName("lblStatus");
        lblStatus->SetBounds(80, 84, 500, 40);
        // Needed for the longer texts, such as the two lines set by btnTextoClick.
        lblStatus->SetWordWrap(true);
    }

    // Three ways out: an empty name gives a warning and puts the focus back on the field, an
    // answer other than Yes writes "Cancelado", and Yes writes the saved text. Nothing is stored,
    // so lblStatus is the sole trace of a save.
    void btnSalvarClick() {
        if (edNome->Text().empty()) {
            GetSession().ShowMessage("O nome é obrigatório!", MessageIcon::Warning);
            edNome->SetFocus();
            return;
        }
        if (GetSession().MessageDialog("Deseja salvar " + edNome->Text() + " ?", MessageIcon::Question, mbYesNo) != mrYes) {
            lblStatus->SetCaption("Cancelado");
            return;
        }
        // The inner parentheses are required, since ?: binds more loosely than + and would
        // otherwise take the whole joined text as its condition. Without a date, "ANA" gives
        // "Salvo: ANA"; with one, " em " and the date follow.
        lblStatus->SetCaption("Salvo: " + edNome->Text() + (edData->Empty() ? "" : " em " + edData->Text()));
        GetSession().ShowMessage("Registro salvo com sucesso!", MessageIcon::Information);
    }
    void btnDialogoClick() {
        auto& dlg = GetSession().FormInstance<TfrmDialogo>();
        // Cleared before each showing, so text from an earlier opening cannot appear if the
        // session hands back the same form. Fire::No keeps this from counting as a change by the
        // user.
        dlg.edValor->SetText("", Fire::No);
        const int r = dlg.ShowModal();
        // ShowModal has returned by now, but the form still exists and its edit can be read. A
        // result other than mrOk is reported as a cancellation, so text typed before cancelling is
        // ignored.
        lblStatus->SetCaption(r == mrOk ? "Diálogo: " + dlg.edValor->Text() : "Diálogo cancelado");
    }
    void btnTextoClick() {
        // This text and the message after it contain HTML tags, and this one a line break too.
        // Seeing the tags as typed characters shows that the page treats captions and messages as
        // text rather than markup.
        lblStatus->SetCaption("linha 1\nlinha 2 <b>negrito?</b>");
        GetSession().ShowMessage("<img src=x onerror=alert(1)>", MessageIcon::Error);
    }
    void btnContarClick() {
        // Slow on purpose: a second click arrives while this one runs.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // Counted after the wait, on a plain int without a lock, so the total relies on one
        // session's clicks being handled one after the other. Two quick clicks then end at
        // "Cliques: 2".
        ++m_count;
        lblStatus->SetCaption("Cliques: " + std::to_string(m_count));
    }
    void btnDemorarClick() {
        // Longer than the page's time limit for an answer, when one is set.
        std::this_thread::sleep_for(std::chrono::milliseconds(3000));
        // Set once the wait is over; until then the label keeps its earlier text, so "Concluído"
        // proves that the handler ran to its end.
        lblStatus->SetCaption("Concluído");
    }
    void pmListaClick(const std::string& item, int coluna) {
        GetSession().ShowMessage("Item: " + item + ", coluna " + std::to_string(coluna));
    }
    // Reads the dataset's current record, not a row number, so it names the row clicked on the
    // condition that the grid has already moved the dataset to it.
    void dbgListaDblClick() { GetSession().ShowMessage("Escolhido: " + m_cds.FieldByName("NOME").AsString()); }
    // The name comes from the address the session was opened with: user=ana gives "Sessão de ana
    // encerrada."
    void btnSairClick() { GetSession().Terminate("Sessão de " + GetSession().QueryParam("user") + " encerrada."); }

    Panel* pnTopo;
    PageControl* pgc;
    TabSheet* tsCadastro;
    TabSheet* tsOutra;
    Edit* edNome;
    DateTimePicker* edData;
    Button* btnSalvar;
    Button* btnDialogo;
    Button* btnTexto;
    Button* btnContar;
    Button* btnDemorar;
    Button* btnSair;
    ProgressBar* pbProgresso;
    Label* lblStatus;
    TabSheet* tsLista;
    DBEdit* dbeNome;
    DBGrid* dbgLista;
    GridMenu* pmLista;

private:
    int m_count = 0;
    fw::data::ClientDataSet m_cds{"cdsLista"};
    // Takes the address of m_cds, so it is declared after it: members are built in order and
    // destroyed in reverse, and the source never outlives its dataset.
    fw::data::DataSource m_src{&m_cds};
};

}  // namespace

int main() {
    WebConfig cfg;
    cfg.port = 0;
    // With two threads, one can wait inside a slow handler while the other still answers requests.
    cfg.threads = 2;
    cfg.page_title = "Teste";
    cfg.app_title = "Módulo de teste";
    // The value is in milliseconds: "1000" makes the page give up well before the 3000 of
    // btnDemorarClick. Unset, the default stays; text that is not a number becomes 0 through atoi.
    if (const char* t = std::getenv("TOLV_TEST_AJAX_TIMEOUT")) cfg.ajax_timeout = std::chrono::milliseconds(std::atoi(t));
    Application app(cfg);
    app.SetEntry("/teste", [](Session& s) {
        // The cast gives both branches the type Form&; the two form classes are unrelated, so
        // without it the expression would not compile. A form parameter other than "teclas", or
        // none, opens TfrmTeste.
        Form& f = s.QueryParam("form") == "teclas" ? static_cast<Form&>(s.CreateForm<TfrmTeclas>())
                                                  : s.CreateForm<TfrmTeste>();
        s.SetMainForm(&f);
        f.Show();
    });
    Server server(app);
    server.Start();
    std::cout << "PORT " << server.Port() << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    server.Stop();
    return 0;
}
