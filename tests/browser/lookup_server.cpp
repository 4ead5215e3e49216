// A server with a small screen whose municipality code is picked through the
// generic lookup (whose "Novo" opens the municipalities registry) and whose
// district code is picked through the district picker (whose "Novo" opens
// the districts registry), over fresh databases, for the browser tests of
// lookups. It also opens the streets registry as a registry of its own (not
// to add one street, as the street picker's "Novo" does), its postcodes
// looked up in a local stand-in of the postcode service.
// Prints "PORT <n>" once listening and serves until its input closes.
#include <iostream>
#include <string>

#include "common/f_pesquisa_simples.h"
#include "common/modulos_sessao.h"
#include "common/valida_campo_lookup.h"
#include "core/change_principal.h"
#include "framework/web/application.h"
#include "framework/web/controls.h"
#include "framework/web/server.h"
#include "inspection/pickers/f_pesq_bairro.h"
#include "inspection/registries/f_logradouros.h"
#include "inspection/registries/f_municipios.h"
#include "shell/main_module.h"
#include "tests/support/servico_falso.h"
#include "tests/support/test_databases.h"

using namespace fw::web;

namespace {

class TfrmTesteLookup : public Form {
public:
    explicit TfrmTesteLookup(Session& s) : Form(s) {
        SetName("frmTesteLookup");
        SetPage(true);
        using fw::data::FieldDef;
        using fw::data::FieldType;
        cdsEndereco.SetFieldDefs({FieldDef{.name = "CD_MUNICIPIO", .type = FieldType::String, .size = 7},
                                  FieldDef{.name = "MUNICIPIO", .type = FieldType::String, .size = 60},
                                  FieldDef{.name = "UF", .type = FieldType::String, .size = 2},
                                  FieldDef{.name = "CD_BAIRRO", .type = FieldType::String, .size = 5}});
        cdsEndereco.CreateDataSet();
        cdsEndereco.Append();
        cdsEndereco.FieldByName("CD_MUNICIPIO").OnChange = [](fw::data::Field& f) {
            tolv::ValidaCampoLookup(tolv::dm(), tolv::TChange_principal::CD_MUNICIPIO, f);
        };
        int top = 10;
        for (const char* campo : {"CD_MUNICIPIO", "MUNICIPIO", "UF", "CD_BAIRRO"}) {
            auto* e = Add<DBEdit>();
            e->SetName(std::string("dbe") + campo);
            e->SetBounds(10, top, 300, 24);
            e->SetHint(campo);
            e->SetDataSource(&dsEndereco);
            e->SetDataField(campo);
            top += 32;
        }
        btnBuscaMunicipio = Add<Button>("Buscar município");
        btnBuscaMunicipio->SetName("btnBuscaMunicipio");
        btnBuscaMunicipio->SetBounds(320, 10, 140, 28);
        btnBuscaMunicipio->OnClick.Connect([this] {
            const tolv::ClasseFormulario municipios = tolv::ClasseDe<tolv::TfrmMunicipios>("TfrmMunicipios");
            tolv::PesquisaSimples_Campo_Novo("Municípios", "CADMUN", "CD_MUNICIPIO", "MUNICIPIO",
                                             cdsEndereco.FieldByName("CD_MUNICIPIO"), &municipios);
        });
        btnBuscaBairro = Add<Button>("Buscar bairro");
        btnBuscaBairro->SetName("btnBuscaBairro");
        btnBuscaBairro->SetBounds(320, 106, 140, 28);
        btnBuscaBairro->OnClick.Connect([this] {
            tolv::TfrmPesq_Bairro& pesquisa = tolv::frmPesq_Bairro();
            pesquisa.btnNovo->SetVisible(true);
            if (pesquisa.ShowModal() != mrOk) return;
            if (cdsEndereco.State() == fw::data::DataSetState::Browse) cdsEndereco.Edit();
            cdsEndereco.FieldByName("CD_BAIRRO").SetValue(pesquisa.cdsPesquisa->FieldByName("CD_BAIRRO").GetValue());
        });
        btnLogradouros = Add<Button>("Logradouros");
        btnLogradouros->SetName("btnLogradouros");
        btnLogradouros->SetBounds(320, 142, 140, 28);
        btnLogradouros->OnClick.Connect([this] {
            tolv::TfrmLogradouros& cadastro = tolv::frmLogradouros();
            cadastro.ServicoCep = ServicoCep;
            cadastro.SetTag(0);
            cadastro.ShowModal();
        });
    }
    ~TfrmTesteLookup() override { cdsEndereco.FieldByName("CD_MUNICIPIO").OnChange = nullptr; }

    fw::data::ClientDataSet cdsEndereco{"cdsEndereco"};
    fw::data::DataSource dsEndereco{&cdsEndereco};
    Button* btnBuscaMunicipio;
    Button* btnBuscaBairro;
    Button* btnLogradouros;
    std::string ServicoCep;  //!< the postcode service the streets registry asks
};

}  // namespace

int main() {
    tolv::testing::TestDatabases dbs;
    tolv::testing::ServicoFalso cep;
    cep.Responde("/ws/37200999/piped/",
                 {.corpo = "cep:37200-999|logradouro:Avenida Dr. Sílvio Menicucci|complemento:|bairro:Jardim Nova "
                           "Era|localidade:Lavras|uf:MG|ibge:3138203|gia:|ddd:35|siafi:4723",
                  .tipo = "text/plain"});
    WebConfig cfg;
    cfg.port = 0;
    cfg.threads = 2;
    cfg.page_title = "Teste";
    Application app(cfg);
    app.SetEntry("/pesquisa", [&dbs, &cep](Session& s) {
        tolv::TuMM& mm = tolv::uMM(s);
        mm.CAM_BANCO = dbs.Paths().main;
        mm.CAM_LOG = dbs.Paths().log;
        mm.CAM_FOTOS = dbs.Paths().photo;
        mm.US_CODIGO = "1";
        mm.US_LOGIN = "ana.souza";
        auto& f = s.CreateForm<TfrmTesteLookup>();
        f.ServicoCep = cep.Endereco();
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
