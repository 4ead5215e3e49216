// A server over fresh databases whose page opens the attachments of an
// establishment, for the browser test of uploads and camera captures. It
// also answers a print with the PDF it made (as the preview would show it).
// Prints "PORT <n>" once listening and serves until its input closes.
#include <iostream>
#include <memory>
#include <string>

#include "common/modulos_sessao.h"
#include "framework/web/application.h"
#include "framework/web/controls.h"
#include "framework/web/server.h"
#include "inspection/establishments/f_estabelecimentos_anexos.h"
#include "reports/report_class.h"
#include "shell/main_module.h"
#include "tests/support/test_databases.h"

using namespace fw::web;

namespace {

class TfrmTesteAnexos : public Form {
public:
    explicit TfrmTesteAnexos(Session& s) : Form(s) {
        SetName("frmTesteAnexos");
        SetPage(true);
        auto* b = Add<Button>("Anexos");
        b->SetName("btnAnexos");
        b->SetBounds(10, 10, 140, 28);
        b->OnClick.Connect([] {
            tolv::TfrmAnexos_Estabelecimento& f = tolv::frmAnexos_Estabelecimento();
            f.edEstabelecimento->SetText("2", Fire::No);
            f.ShowModal();
        });
    }
};

}  // namespace

int main() {
    tolv::testing::TestDatabases dbs;
    WebConfig cfg;
    cfg.port = 0;
    cfg.threads = 2;
    cfg.page_title = "Teste";
    Application app(cfg);
    app.SetEntry("/anexos", [&dbs](Session& s) {
        tolv::TuMM& mm = tolv::uMM(s);
        mm.CAM_BANCO = dbs.Paths().main;
        mm.CAM_LOG = dbs.Paths().log;
        mm.CAM_FOTOS = dbs.Paths().photo;
        mm.US_CODIGO = "1";
        mm.US_LOGIN = "admin";
        mm._REL = std::make_shared<tolv::TReportClass>(mm.CAM_SESSAO, tolv::dm(s));
        auto& f = s.CreateForm<TfrmTesteAnexos>();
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
