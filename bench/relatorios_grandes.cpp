// The seven report dialogs of the menu printing from the large data set:
// the demo databases with db/generate_inspection.py's large set loaded
// (kept in build/bench-report/, made again when db/ changes), every dialog with a period
// wide enough for all its rows, timed from "Imprimir" to the PDF written
// (statement, copy and render).

#include "bench/relatorios_grandes.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/modulos_sessao.h"
#include "core/dm_principal.h"
#include "framework/data/firebird/script.h"
#include "framework/util/child_process.h"
#include "framework/web/test_session.h"
#include "inspection/reports/f_rel_atividade_estabelecimento.h"
#include "inspection/reports/f_rel_estabelecimentos.h"
#include "inspection/reports/f_rel_estabelecimentos_por_visitas.h"
#include "inspection/reports/f_rel_producao.h"
#include "inspection/reports/f_rel_producao_agente.h"
#include "inspection/reports/f_rel_visitas_agendadas.h"
#include "inspection/reports/f_rel_visitas_realizadas.h"
#include "reports/report_class.h"
#include "shell/main_module.h"
#include "tests/support/test_databases.h"

namespace tolv::bench {

namespace fs = std::filesystem;

namespace {

//! Whether the kept set is newer than every script of db/.
bool Atual(const fs::path& pronto) {
    if (!fs::exists(pronto)) return false;
    const auto feito = fs::last_write_time(pronto);
    for (const auto& e : fs::directory_iterator(fs::path(TOLV_SOURCE_DIR) / "db"))
        if (e.is_regular_file() && e.last_write_time() > feito) return false;
    return true;
}

//! The main database with the large set, made from the demo one once per
//! change of the db/ scripts.
fs::path BancoGrande(const tolv::testing::TestDatabases& dbs) {
    const fs::path pasta = fs::path(TOLV_BINARY_DIR) / "bench-report";
    const fs::path pronto = pasta / "main-grande.fdb";
    if (Atual(pronto)) return pronto;
    fs::create_directories(pasta);
    std::printf("making the large data set (kept in %s) ...\n", pasta.c_str());
    std::fflush(stdout);
    const fs::path sql = pasta / "inspection.sql";
    const auto gerado = fw::util::RunProgram(
        {"python3", std::string(TOLV_SOURCE_DIR) + "/db/generate_inspection.py", "--seed", "7"}, std::chrono::minutes(10));
    if (gerado.exit_code != 0) throw std::runtime_error("generate_inspection.py: " + gerado.output.substr(0, 2000));
    // The script's summary line goes to its error output, which comes last: the statements end before it.
    std::ofstream(sql, std::ios::binary) << gerado.output.substr(0, gerado.output.rfind(";\n") + 2);
    const fs::path temporario = pasta / "main-grande.tmp";
    fs::copy_file(dbs.Paths().main, temporario, fs::copy_options::overwrite_existing);
    {
        auto att = fw::data::fb::Attachment::Connect({.database = temporario.string()});
        fw::data::fb::RunScriptFile(att, sql.string());
    }
    fs::remove(sql);
    fs::rename(temporario, pronto);
    return pronto;
}

double Mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

int Paginas(const fs::path& pdf) {
    const auto r = fw::util::RunProgram({"pdfinfo", pdf.string()});
    const size_t p = r.output.find("Pages:");
    return p == std::string::npos ? 0 : std::stoi(r.output.substr(p + 6));
}

struct Caso {
    const char* nome;
    std::function<TfrmRelBase&(fw::web::Session&)> abre;
};

}  // namespace

void RelatoriosGrandes(double reportlab_ms) {
    tolv::testing::TestDatabases dbs;
    const fs::path grande = BancoGrande(dbs);
    fs::copy_file(grande, dbs.Paths().main, fs::copy_options::overwrite_existing);

    fw::web::TestSession s;
    std::vector<fs::path> previas;
    s.Run([&] {
        TuMM& mm = uMM();
        mm.CAM_BANCO = dbs.Paths().main;
        mm.CAM_LOG = dbs.Paths().log;
        mm.CAM_FOTOS = dbs.Paths().photo;
        mm.US_CODIGO = "1";
        mm.US_LOGIN = "admin";
        dm().CarregaUnidade(2);
        mm._REL = std::make_shared<TReportClass>(mm.CAM_SESSAO, dm());
        mm._REL->MostraImpressao = [&](const DadosImpressao& d) { previas.push_back(d.Arquivo); };
    });

    auto abre = [&]<class F>(F*) {
        return [](fw::web::Session& sessao) -> TfrmRelBase& {
            F& f = sessao.CreateForm<F>();
            f.Show();
            return f;
        };
    };
    const Caso casos[] = {
        {"Estabelecimentos", abre(static_cast<TfrmRel_Estabelecimentos*>(nullptr))},
        {"Estabelecimentos por Visitas", abre(static_cast<TfrmRel_EstabelecimentosVisitas*>(nullptr))},
        {"Atividades por Estabelecimento", abre(static_cast<TfrmRel_Atividade_Estabelecimento*>(nullptr))},
        {"Visitas Realizadas", abre(static_cast<TfrmRel_Visitas_Realizadas*>(nullptr))},
        {"Visitas Agendadas", abre(static_cast<TfrmRel_Visitas_Agendadas*>(nullptr))},
        {"Produção Geral", abre(static_cast<TfrmRel_Producao_Geral*>(nullptr))},
        {"Produção por Agente", abre(static_cast<TfrmRel_Producao_Agente*>(nullptr))},
    };
    std::printf("the seven reports on the large data set (ReportLab's %s-row listing above: %.1f ms)\n", "1,000",
                reportlab_ms);
    for (const Caso& c : casos) {
        TfrmRelBase* f = nullptr;
        s.Run([&] { f = &c.abre(s.Get()); });
        for (fw::web::Edit* e : {f->edData1, f->edData2})
            if (e) s.Run([&] { e->SetText(e == f->edData1 ? "01/01/2000" : "31/12/2099", fw::web::Fire::No); });
        std::vector<double> tempos;
        for (int i = 0; i < 3; ++i) {
            const size_t antes = previas.size();
            const auto inicio = std::chrono::steady_clock::now();
            s.Run([&] { f->btnImprimirClick(); });
            tempos.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio).count());
            if (previas.size() == antes) break;  // nothing printed (shown as a message)
            if (tempos.back() > 20000) break;    // one run is enough for a very long one
        }
        if (previas.empty()) {
            std::printf("  %-32s nothing printed\n", c.nome);
        } else {
            std::printf("  %-32s %6d pages %9.1f ms   (ReportLab listing %.1f ms)\n", c.nome, Paginas(previas.back()),
                        Mediana(tempos), reportlab_ms);
        }
        previas.clear();
        s.Run([&] { s.Get().ReleaseForm(*f); });
    }
}

}  // namespace tolv::bench
