// A server with a small screen that prints a registry listing, over fresh
// databases, for the browser tests of printing. Prints "PORT <n>" once
// listening and serves until its input closes.
#include <iostream>
#include <string>

#include "common/modulos_sessao.h"
#include "core/dm_principal.h"
#include "framework/web/application.h"
#include "framework/web/controls.h"
#include "framework/web/server.h"
#include "reports/listagem_cadastro.h"
#include "reports/sessao_relatorio.h"
#include "shell/main_module.h"
#include "tests/support/test_databases.h"

using namespace fw::web;

namespace {

// The two field names are the ones TfrmTesteImpressao defines in cdsLista, so a rename must be
// made in both places. Being a namespace constant, the listing is built before main runs and the
// same object serves every session.
const tolv::ListagemCadastro kListagem{
    "Providencias",
    {.title = "Relação de Providências", .columns = {{"Código", "PV_CODIGO", 20}, {"Descrição", "PV_DESCRI"}}}};

class TfrmTesteImpressao : public Form {
public:
    explicit TfrmTesteImpressao(Session& s) : Form(s) {
        SetName("frmTesteImpressao");
        SetPage(true);
        btnImprimir = Add<Button>("Imprimir");
        btnImprimir->SetName("btnImprimir");
        btnImprimir->SetBounds(10, 10, 100, 28);
        btnImprimir->OnClick.Connect(this, &TfrmTesteImpressao::btnImprimirClick);
        lblStatus = Add<Label>("");
        lblStatus->SetName("lblStatus");
        lblStatus->SetBounds(10, 50, 300, 20);
        // The field order fixes the order of values in each row pushed below: integer code first,
        // then text.
        std::vector<fw::data::FieldDef> defs = {{.name = "PV_CODIGO", .type = fw::data::FieldType::Integer},
                                                {.name = "PV_DESCRI", .type = fw::data::FieldType::String, .size = 60}};
        fw::data::DataPacket p{defs, {}};
        // Gives codes 1 to 40, the first row being 1 and "INTERDIÇÃO Nº 1". The accents and the º
        // take more than one byte in UTF-8.
        for (int i = 1; i <= 40; ++i)
            p.rows.push_back({fw::data::Value(int64_t(i)), fw::data::Value("INTERDIÇÃO Nº " + std::to_string(i))});
        cdsLista.LoadPacket(p);
    }
    void btnImprimirClick() {
        // The caption changes on both sides of the call so that a test can see how far it got:
        // "voltou" shows that ImprimirListagem returned, while an exception would leave
        // "imprimindo" as the last text set.
        lblStatus->SetCaption("imprimindo");
        tolv::ImprimirListagem(tolv::REL(), tolv::dm(), kListagem, cdsLista);
        lblStatus->SetCaption("voltou");
    }
    Button* btnImprimir;
    Label* lblStatus;
    // Initialised before the constructor body runs, so LoadPacket there works on a ready dataset.
    // As a member it keeps its rows for later clicks.
    fw::data::ClientDataSet cdsLista{"cdsLista"};
};

}  // namespace

int main() {
    // Declared first and so destroyed last: the entry callback holds a reference to it for as long
    // as app and server exist.
    tolv::testing::TestDatabases dbs(false);
    {
        auto att = dbs.ConnectMain();
        auto tr = att.StartTransaction();
        fw::data::fb::Execute(att, tr,
                              "INSERT INTO DADOSMUNICIPIOS (CONT, CLIENTE, MUNICIPIO, ENDERECO, CEP, ESTADO) VALUES "
                              "(1, 'PREFEITURA MUNICIPAL DE LAVRAS', 'LAVRAS', 'PRAÇA DR. AUGUSTO SILVA, 250', "
                              "'37200-000', 'MG')");
        // Sessions use other connections, which cannot see the row until it is committed. The
        // enclosing block then closes the transaction and connection before the server starts.
        tr.Commit();
    }
    WebConfig cfg;
    cfg.port = 0;
    cfg.threads = 2;
    cfg.page_title = "Teste";
    Application app(cfg);
    app.SetEntry("/impressao", [&dbs](Session& s) {
        // The paths and the login belong to this session's module and are filled in before the
        // form is created, so they are in place by the time a click asks for the report.
        tolv::TuMM& mm = tolv::uMM(s);
        mm.CAM_BANCO = dbs.Paths().main;
        mm.CAM_LOG = dbs.Paths().log;
        mm.CAM_FOTOS = dbs.Paths().photo;
        mm.US_LOGIN = "ana.souza";
        auto& f = s.CreateForm<TfrmTesteImpressao>();
        s.SetMainForm(&f);
        f.Show();
    });
    Server server(app);
    server.Start();
    // Port 0 lets the system pick a free port, so the real number can be read only after Start.
    // The endl flushes it, which matters when stdout is a pipe.
    std::cout << "PORT " << server.Port() << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    server.Stop();
    return 0;
}
