// Visits of one health unit saved at once by several sessions: each session
// records visits as the visit window saves them (the visit, two procedures,
// a measure, a purpose and a second agent, in one save), all drawing their
// numbers from the unit's one counter. Prints the saves per second of all
// sessions together and the latency of one save (median, 90th percentile,
// largest), in milliseconds of wall time; then checks that the unit's
// visit numbers have no gap.
//
// Fresh copies of the demo databases in a temp folder (embedded, forced
// writes on, as the program has them).
//
// With --workers N each save is a job of a worker pool of N runners, as
// the server runs a click, so more sessions than workers queue as users do
// (the latency then counts the wait for a turn).
//
//   ./build/bench/bench_visitas [--sessions 8] [--saves 30] [--rounds 3] [--workers 0]

#include <algorithm>
#include <barrier>
#include <chrono>
#include <cstdio>
#include <exception>
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/classe_base.h"
#include "core/dm_principal.h"
#include "core/salvar_dados.h"
#include "framework/data/firebird/database.h"
#include "framework/util/worker_pool.h"
#include "inspection/classes/classes_zq_visitas.h"
#include "inspection/u_dm_tolvarinda.h"
#include "tests/support/test_databases.h"

namespace fb = fw::data::fb;
using fw::data::ClientDataSet;
using fw::data::Params;
using fw::data::Value;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kUnidade = 7;

//! One user's session: its main and inspection data modules.
struct Sessao {
    tolv::DadosSessao dados;
    std::unique_ptr<tolv::Tdm> dm;
    std::unique_ptr<tolv::TdmTolv> tolv;
    std::string erro;

    explicit Sessao(const tolv::testing::TestDatabases& dbs) {
        dados.CAM_BANCO = dbs.Paths().main;
        dados.CAM_LOG = dbs.Paths().log;
        dados.CAM_FOTOS = dbs.Paths().photo;
        dados.US_LOGIN = "ana.souza";
        dm = std::make_unique<tolv::Tdm>(dados);
        dm->TrataErroAtualizacao = [this](const std::string& m, const ClientDataSet*) { erro = m; };
        tolv = std::make_unique<tolv::TdmTolv>(*dm);
        tolv->MostraMensagem = [this](std::string_view t, int) { erro = t; };
        tolv->UnidadeAtual = [] { return Value(kUnidade); };
        dm->ModulosDaSessao = [this] { return std::vector<fw::data::DataModule*>{dm.get(), tolv.get()}; };
    }

    void Carrega(ClientDataSet& alvo, const tolv::TClasse_Base& cls) {
        dm->cdsGet_Data->Close();
        dm->cdsGet_Data->SetCommandText(cls.Get_SQL(tolv::TipoBanco, 1));
        dm->cdsGet_Data->Params() = {};
        dm->cdsGet_Data->OpenSetDataTo(alvo);
    }
    void Detalhe(ClientDataSet& grade, const tolv::TClasse_Base& cls, fw::data::DataProvider* dsp) {
        Carrega(grade, cls);
        grade.SetProvider(dsp);
    }
    static void Linha(ClientDataSet& grade, const char* campo, const Value& valor) {
        grade.Append();
        grade.FieldByName("CD_UNIDADE").SetAsInteger(kUnidade);
        grade.FieldByName("CD_VISITA").SetAsInteger(0);
        grade.FieldByName(campo).SetValue(valor);
        grade.Post();
    }

    //! One visit with its details, ready to save; the save's datasets.
    std::vector<ClientDataSet*> Prepara(ClientDataSet& prod, ClientDataSet& prov, ClientDataSet& fin,
                                        ClientDataSet& prof) {
        auto& v = *tolv->cdsVisita;
        Carrega(v, tolv::Classe<tolv::TZq_visitas>());
        v.Append();
        v.FieldByName("CD_ESTABELECIMENTO").SetAsInteger(1);
        v.FieldByName("CD_AGENTE").SetAsString("01");
        v.Post();
        Detalhe(prod, tolv::Classe<tolv::TZq_producao>(), tolv->dspVisProd);
        Detalhe(prov, tolv::Classe<tolv::TZq_visita_providencia>(), tolv->dspVisProv);
        Detalhe(fin, tolv::Classe<tolv::TZq_visita_finalidade>(), tolv->dspVisFin);
        Detalhe(prof, tolv::Classe<tolv::TZq_Visitas_Prof>(), tolv->dspVisProf);
        for (int procedimento : {1, 2}) {
            prod.Append();
            prod.FieldByName("CD_UNIDADE").SetAsInteger(kUnidade);
            prod.FieldByName("NPRODUCAO").SetAsInteger(0);
            prod.FieldByName("CD_VISITA").SetAsInteger(0);
            prod.FieldByName("CD_PROCEDIMENTO").SetAsInteger(procedimento);
            prod.FieldByName("QTD").SetAsInteger(1);
            prod.Post();
        }
        Linha(prov, "CD_PROVIDENCIA", Value(1));
        Linha(fin, "CD_FINALIDADE", Value(1));
        Linha(prof, "CD_AGENTE", Value("02"));
        return {&v, &prod, &prov, &fin, &prof};
    }

    //! Saves one visit; the seconds the save itself took.
    double Salva() {
        ClientDataSet prod("cdsVisProd"), prov("cdsVisProv"), fin("cdsVisFin"), prof("cdsVisProf");
        const auto dados = Prepara(prod, prov, fin, prof);
        const auto inicio = Clock::now();
        const int erros = tolv::SalvarDados(*dm, dados);
        const double s = std::chrono::duration<double>(Clock::now() - inicio).count();
        if (erros != 0) throw std::runtime_error("visita não gravada: " + erro);
        return s;
    }
};

double Percentil(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

struct Rodada {
    double por_segundo = 0;
    std::vector<double> latencias;
};

Rodada Roda(const tolv::testing::TestDatabases& dbs, int sessoes, int gravacoes, int trabalhadores) {
    std::vector<std::unique_ptr<Sessao>> ss;
    for (int i = 0; i < sessoes; ++i) {
        ss.push_back(std::make_unique<Sessao>(dbs));
        ss.back()->Salva();  // connects and prepares outside the timed part
    }
    std::vector<std::vector<double>> tempos(static_cast<size_t>(sessoes));
    std::vector<std::string> falhas(static_cast<size_t>(sessoes));
    std::optional<fw::util::WorkerPool> pool;
    if (trabalhadores > 0) pool.emplace(size_t(trabalhadores));
    const auto salva = [&](Sessao& s) {
        if (!pool) return s.Salva();
        // Timed as the user sees it: its wait for a turn included.
        std::promise<void> feito;
        const auto inicio = Clock::now();
        pool->Post([&] {
            try {
                s.Salva();
                feito.set_value();
            } catch (...) {
                feito.set_exception(std::current_exception());
            }
        });
        feito.get_future().get();
        return std::chrono::duration<double>(Clock::now() - inicio).count();
    };
    std::barrier partida(sessoes + 1);
    std::vector<std::thread> ts;
    for (int i = 0; i < sessoes; ++i)
        ts.emplace_back([&, i] {
            partida.arrive_and_wait();
            try {
                for (int k = 0; k < gravacoes; ++k) tempos[size_t(i)].push_back(salva(*ss[size_t(i)]));
            } catch (const std::exception& e) {
                falhas[size_t(i)] = e.what();
            }
        });
    partida.arrive_and_wait();
    const auto inicio = Clock::now();
    for (auto& t : ts) t.join();
    const double total = std::chrono::duration<double>(Clock::now() - inicio).count();
    for (const auto& f : falhas)
        if (!f.empty()) throw std::runtime_error(f);
    Rodada r;
    for (const auto& t : tempos) r.latencias.insert(r.latencias.end(), t.begin(), t.end());
    r.por_segundo = double(r.latencias.size()) / total;
    return r;
}

//! The unit's visit numbers run from 1 (or the first) to the counter without a gap.
void ConfereNumeros(const tolv::testing::TestDatabases& dbs) {
    auto att = dbs.ConnectMain();
    auto tr = att.StartTransaction({.read_only = true});
    const auto r = fb::Query(att, tr,
                             "SELECT COUNT(*), MIN(CD_VISITA), MAX(CD_VISITA), (SELECT ID FROM PK WHERE TABELA = :T) "
                             "FROM ZQ_VISITAS WHERE CD_UNIDADE = :U",
                             Params{{"T", Value("VIS-0000007")}, {"U", Value(kUnidade)}});
    const auto& l = r.rows.at(0);
    const int64_t n = l[0].AsInteger(), menor = l[1].AsInteger(), maior = l[2].AsInteger(), contador = l[3].AsInteger();
    std::printf("visits of the unit: %lld, numbers %lld to %lld, counter %lld: %s\n", (long long)n, (long long)menor,
                (long long)maior, (long long)contador, maior - menor + 1 == n && contador == maior ? "no gap" : "GAPS");
}

}  // namespace

int main(int argc, char** argv) {
    int sessoes = 8, gravacoes = 30, rodadas = 3, trabalhadores = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string k = argv[i];
        if (k == "--sessions") sessoes = std::max(1, std::stoi(argv[i + 1]));
        else if (k == "--saves") gravacoes = std::max(1, std::stoi(argv[i + 1]));
        else if (k == "--rounds") rodadas = std::max(1, std::stoi(argv[i + 1]));
        else if (k == "--workers") trabalhadores = std::max(0, std::stoi(argv[i + 1]));
        else {
            std::fprintf(stderr, "usage: %s [--sessions 8] [--saves 30] [--rounds 3] [--workers 0]\n", argv[0]);
            return 2;
        }
    }
    try {
        tolv::testing::TestDatabases dbs;
        const bool forcadas = [&] {
            auto att = dbs.ConnectMain();
            auto tr = att.StartTransaction({.read_only = true});
            return fb::Query(att, tr, "SELECT MON$FORCED_WRITES FROM MON$DATABASE").rows.at(0).at(0).AsInteger() == 1;
        }();
        std::printf("%d sessions of one unit, %d visit saves each, %d rounds (forced writes %s)\n", sessoes, gravacoes,
                    rodadas, forcadas ? "on" : "off");
        std::printf("round  saves/s  median ms  p90 ms  max ms\n");
        std::vector<double> todas;
        double soma = 0;
        for (int k = 1; k <= rodadas; ++k) {
            const Rodada r = Roda(dbs, sessoes, gravacoes, trabalhadores);
            std::printf("%5d  %7.1f  %9.1f  %6.1f  %6.1f\n", k, r.por_segundo, 1000 * Percentil(r.latencias, 0.5),
                        1000 * Percentil(r.latencias, 0.9), 1000 * Percentil(r.latencias, 1.0));
            std::fflush(stdout);
            todas.insert(todas.end(), r.latencias.begin(), r.latencias.end());
            soma += r.por_segundo;
        }
        std::printf("all    %7.1f  %9.1f  %6.1f  %6.1f\n", soma / rodadas, 1000 * Percentil(todas, 0.5),
                    1000 * Percentil(todas, 0.9), 1000 * Percentil(todas, 1.0));
        ConfereNumeros(dbs);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_visitas: %s\n", e.what());
        return 1;
    }
    return 0;
}
