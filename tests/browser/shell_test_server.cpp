// The program's server module with a small main page hosting test forms in
// tabs, for the browser tests of the module's dialogs and tab host. Prints
// "PORT <n>" once listening and serves until its input closes.
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "common/mensagens.h"
#include "common/prepara_formulario.h"
#include "framework/web/controls.h"
#include "framework/web/server.h"
#include "shell/form_manager.h"
#include "shell/server_module.h"

using namespace fw::web;

namespace tolv {
namespace {

// A record form without a database. Its state is the text of edDescricao plus the edit mode, which
// showing the form and a successful save turn off and Inserir turns on. lblStatus records the
// outcome of a save or a deletion.
class TfrmProvidenciasTeste : public Form {
public:
    explicit TfrmProvidenciasTeste(Session& s) : Form(s) {
        SetName("frmProvidencias");
        auto* lbl = Add<Label>("Descrição");
        lbl->SetBounds(10, 14, 70, 20);
        edDescricao = Add<Edit>();
        edDescricao->SetName("edDescricao");
        edDescricao->SetCharCase(CharCase::Upper);
        edDescricao->SetBounds(90, 10, 260, 24);
        btnIncluir = Add<Button>("Inserir");
        btnIncluir->SetName("btnIncluir");
        btnIncluir->SetBounds(10, 50, 88, 26);
        btnIncluir->OnClick.Connect(this, &TfrmProvidenciasTeste::btnIncluirClick);
        btnExcluir = Add<Button>("Excluir");
        btnExcluir->SetName("btnExcluir");
        btnExcluir->SetBounds(110, 50, 88, 26);
        btnExcluir->OnClick.Connect(this, &TfrmProvidenciasTeste::btnExcluirClick);
        btnSalvar = Add<Button>("Salvar");
        btnSalvar->SetName("btnSalvar");
        btnSalvar->SetBounds(210, 50, 88, 26);
        btnSalvar->OnClick.Connect(this, &TfrmProvidenciasTeste::btnSalvarClick);
        btnSair = Add<Button>("Sair");
        btnSair->SetName("btnSair");
        btnSair->SetBounds(310, 50, 88, 26);
        btnSair->OnClick.Connect(this, &TfrmProvidenciasTeste::btnSairClick);
        lblStatus = Add<Label>();
        lblStatus->SetName("lblStatus");
        lblStatus->SetBounds(10, 90, 400, 20);
        // The preparation is tied to showing rather than done here, so it runs when all the
        // controls exist and again each time OnShow fires.
        OnShow.Connect(this, &TfrmProvidenciasTeste::UniFormShow);
    }
    void UniFormShow() {
        PreparaFormulario(*this);
        DesabilitaEdicao(*this);
    }
    void btnIncluirClick() { HabilitaEdicao(*this); }
    // The empty check comes before DesabilitaEdicao and returns early, so a refused save leaves
    // the form in edit mode with the field marked, ready to be corrected. With "VISITA" typed,
    // editing ends and the label reads "Salvo: VISITA".
    void btnSalvarClick() {
        if (edDescricao->Text().empty()) {
            MarcaErroCampo(*edDescricao, "A descrição é obrigatória!");
            MostraMensagem("A descrição da providência é obrigatória!", icAlerta);
            return;
        }
        DesabilitaEdicao(*this);
        lblStatus->SetCaption("Salvo: " + edDescricao->Text());
        MostraNotificacao("Registro salvo com sucesso!", 0);
    }
    void btnExcluirClick() {
        // An empty field is replaced by a name containing tags, so a test can see how the dialogs
        // show markup without typing anything. The same name goes into the question and into the
        // final message, which adds a <br> of its own.
        const std::string nome = edDescricao->Text().empty() ? "<b>VISITA</b>" : edDescricao->Text();
        // The handler needs the answer before it goes on, and whatever is not mrYes counts as a
        // refusal. "Mantido" or "Excluído" in the label tells which branch ran; no data is touched
        // in either.
        if (ConfirmaMensagem("Deseja excluir a providência " + nome + " ?", mtConfirmation, mbYes | mbNo, 0) != mrYes) {
            lblStatus->SetCaption("Mantido");
            return;
        }
        lblStatus->SetCaption("Excluído");
        MostraMensagem("Registro excluído com sucesso!<br>Providência: " + nome, icInformacao);
    }
    void btnSairClick() { Close(); }

    Edit* edDescricao;
    Button *btnIncluir, *btnExcluir, *btnSalvar, *btnSair;
    Label* lblStatus;
};

// The main page: a bar on top with one button, and under it the page control whose tabs hold the
// forms. TFormManager links the two, so the page itself never handles tabs after construction.
class TfrmPaginaTeste : public Form {
public:
    explicit TfrmPaginaTeste(Session& s) : Form(s) {
        SetName("MainForm");
        pnTopo = Add<Panel>();
        pnTopo->SetAlign(Align::Top);
        pnTopo->SetHeight(40);
        btnProvidencias = pnTopo->Add<Button>("Providências");
        btnProvidencias->SetName("btnProvidencias");
        btnProvidencias->SetBounds(8, 7, 120, 26);
        btnProvidencias->OnClick.Connect(this, &TfrmPaginaTeste::btnProvidenciasClick);
        pgcFrame = Add<PageControl>();
        pgcFrame->SetName("pgcFrame");
        pgcFrame->SetAlign(Align::Client);
        pgcFrame->AddPage("Início");
        // Starts hidden although it already has the "Início" page. This class never makes it
        // visible again; that is left to the manager, which receives the pointer next.
        pgcFrame->SetVisible(false);
        // Must come after pgcFrame is assigned, because the manager is given that pointer. The
        // form owns the manager, which as a member is destroyed before the Form base.
        FormManager = std::make_unique<TFormManager>(this, pgcFrame);
    }
    void btnProvidenciasClick() {
        // The session supplies the form by its type, so this page keeps no pointer to it.
        FormManager->ShowForm(GetSession().FormInstance<TfrmProvidenciasTeste>(), "Providências");
    }
    Panel* pnTopo;
    Button* btnProvidencias;
    PageControl* pgcFrame;
    std::unique_ptr<TFormManager> FormManager;
};

}  // namespace
}  // namespace tolv

int main() {
    // The process id keeps servers running at the same time from sharing a cache: process 4321
    // uses "tolv-shell-browser-4321" in the temporary folder.
    const auto cache = std::filesystem::temp_directory_path() / ("tolv-shell-browser-" + std::to_string(::getpid()));
    tolv::Configuration config;
    config.port = 0;
    config.threads = 2;
    config.cache_folder = cache.string();
    // The configuration is passed to the constructor, so the port, threads and cache folder have
    // to be set before this point.
    tolv::TUniServerModule module(config);
    // Registered before the server is started, so the first session to arrive already finds a main
    // form to open.
    module.RegistraFormularioPrincipal<tolv::TfrmPaginaTeste>();
    Server server(module.App());
    server.Start();
    std::cout << "PORT " << server.Port() << std::endl;
    std::string line;
    // The lines read are thrown away; the loop just holds the main thread until end of input,
    // which is how the calling test ends the program.
    while (std::getline(std::cin, line)) {
    }
    server.Stop();
    std::error_code ec;
    // Runs after Stop, when requests are no longer being served from the folder. The overload with
    // an error code reports failures there instead of throwing, and a folder that was never made
    // is no error, so the exit code stays 0.
    std::filesystem::remove_all(cache, ec);
    return 0;
}
