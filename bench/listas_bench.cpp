// The establishment register's list at 100,000 establishments, in every
// title's order both ways, next to the key's order: what the database takes
// for the title click (the first page), a middle page jumped to from it, the
// page after that one, the last page, the saved row located from the first
// page, and a search by the start of the name opened and put in that order
// (count and first page). Medians of a few rounds, in milliseconds of wall
// time, through the list the register uses, on a pooled attachment as the
// program has them. Then the page of the name's order as the database
// sorted it before its index (every row sorted for each page). Last, the
// next page from the middle of the list in the name's and the key's order,
// with another connection committing a write to the establishments before
// each move (a row added before the page, or that row deleted), next to the
// same move with no write: what a page move costs while others save.
//
// The main database (the demo one with establishments and their activities
// added by db/generate_inspection.py) is kept in build/bench-lists/ and made
// again when a db/ script changes; making it takes some minutes.
//
//   ./build/bench/bench_listas [--establishments 100000] [--rounds 5] [--search SUPERMERCADO]
//                              [--writes-only 1] [--moves 40]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/consulta_runner.h"
#include "core/dm_principal.h"
#include "core/lista_paginada.h"
#include "framework/data/firebird/database.h"
#include "framework/data/firebird/script.h"
#include "framework/util/child_process.h"
#include "inspection/establishments/f_estabelecimentos.h"
#include "tests/support/test_databases.h"

namespace fs = std::filesystem;
using fw::data::ClientDataSet;
using fw::data::Value;

namespace {

constexpr int kLinhas = 25;
constexpr int kDemo = 301;  // the demo set's establishments

// The register's titles, in its grid's order (COMPLEXIDADE is computed).
const char* const kColunas[] = {"CD_ESTABELECIMENTO", "NOME_FANTASIA", "DT_CADASTRO", "FLG_ISENTO",
                                "FLG_CADASTRO",       "FLG_LICENCA",   "RAZAO_SOCIAL", "COMPLEXIDADE",
                                "ENDERECO",           "NUMERO",        "TEL"};

bool Atual(const fs::path& pronto) {
    if (!fs::exists(pronto)) return false;
    const auto feito = fs::last_write_time(pronto);
    for (const auto& e : fs::directory_iterator(fs::path(TOLV_SOURCE_DIR) / "db"))
        if (e.is_regular_file() && e.last_write_time() > feito) return false;
    return true;
}

//! The demo main database with `total` establishments in all.
fs::path BancoGrande(const tolv::testing::TestDatabases& dbs, int total) {
    const fs::path pasta = fs::path(TOLV_BINARY_DIR) / "bench-lists";
    const fs::path pronto = pasta / ("main-" + std::to_string(total) + ".fdb");
    if (Atual(pronto)) return pronto;
    fs::create_directories(pasta);
    std::printf("making %d establishments (kept in %s) ...\n", total, pasta.c_str());
    std::fflush(stdout);
    const auto gerado = fw::util::RunProgram(
        {"python3", std::string(TOLV_SOURCE_DIR) + "/db/generate_inspection.py", "--establishments",
         std::to_string(total - kDemo), "--responsibles", "0", "--schedule", "0", "--visits", "0", "--production", "0"},
        std::chrono::minutes(10));
    if (gerado.exit_code != 0) throw std::runtime_error("generate_inspection.py: " + gerado.output.substr(0, 2000));
    const fs::path sql = pasta / "estabelecimentos.sql";
    // The script's summary line goes to its error output, which comes last.
    std::ofstream(sql, std::ios::binary) << gerado.output.substr(0, gerado.output.rfind(";\n") + 2);
    const fs::path temporario = pasta / "main.tmp";
    fs::copy_file(dbs.Paths().main, temporario, fs::copy_options::overwrite_existing);
    // Forced writes make every page pushed out of the cache a synchronous
    // write: the load would take hours. Written at the end, then forced again.
    auto escrita = [&](const char* modo) {
        const auto r = fw::util::RunProgram({"env", "ISC_USER=SYSDBA", "gfix", "-write", modo, temporario.string()});
        if (r.exit_code != 0) throw std::runtime_error("gfix: " + r.output);
    };
    escrita("async");
    {
        auto att = fw::data::fb::Attachment::Connect({.database = temporario.string()});
        // Indexes no constraint owns are built once over all the rows rather
        // than kept up row by row (the orders' ones are many).
        std::vector<std::string> indices;
        {
            auto tr = att.StartTransaction();
            fw::data::fb::Statement st(att, tr,
                                       "SELECT TRIM(I.RDB$INDEX_NAME) FROM RDB$INDICES I WHERE "
                                       "COALESCE(I.RDB$SYSTEM_FLAG, 0) = 0 AND COALESCE(I.RDB$INDEX_INACTIVE, 0) = 0 "
                                       "AND NOT EXISTS (SELECT 1 FROM RDB$RELATION_CONSTRAINTS C "
                                       "WHERE C.RDB$INDEX_NAME = I.RDB$INDEX_NAME)");
            for (const fw::data::Row& r : st.FetchAll().rows) indices.push_back(r[0].AsString());
            tr.Commit();
        }
        for (const std::string& i : indices) att.ExecuteImmediate("ALTER INDEX " + i + " INACTIVE");
        fw::data::fb::RunScriptFile(att, sql.string());
        for (const std::string& i : indices) att.ExecuteImmediate("ALTER INDEX " + i + " ACTIVE");
    }
    escrita("sync");
    fs::remove(sql);
    fs::rename(temporario, pronto);
    return pronto;
}

double Mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

//! Milliseconds `passo` takes, the median of `rodadas`; `antes` runs untimed before each.
double Tempo(int rodadas, const std::function<void()>& antes, const std::function<void()>& passo) {
    std::vector<double> t;
    for (int i = 0; i < rodadas; ++i) {
        if (antes) antes();
        const auto inicio = std::chrono::steady_clock::now();
        passo();
        t.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio).count());
    }
    return Mediana(t);
}

}  // namespace

int main(int argc, char** argv) {
    int total = 100000;
    int rodadas = 5;
    std::string busca = "SUPERMERCADO";
    bool so_escritas = false;
    int movimentos = 40;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string k = argv[i];
        if (k == "--establishments") total = std::max(kDemo + 1, std::stoi(argv[i + 1]));
        else if (k == "--rounds") rodadas = std::max(1, std::stoi(argv[i + 1]));
        else if (k == "--search") busca = argv[i + 1];
        else if (k == "--writes-only") so_escritas = std::stoi(argv[i + 1]) != 0;
        else if (k == "--moves") movimentos = std::max(1, std::stoi(argv[i + 1]));
    }
    try {
        tolv::testing::TestDatabases dbs;
        fs::copy_file(BancoGrande(dbs, total), dbs.Paths().main, fs::copy_options::overwrite_existing);
        fw::data::fb::AttachmentPool pool;
        tolv::DadosSessao sessao;
        sessao.CAM_BANCO = dbs.Paths().main;
        sessao.CAM_LOG = dbs.Paths().log;
        sessao.CAM_FOTOS = dbs.Paths().photo;
        sessao.US_LOGIN = "admin";
        tolv::Tdm dm(sessao, {.pool = &pool});
        ClientDataSet lista("cdsLista");
        tolv::ListaPaginada paginas(lista, [&]() -> ClientDataSet& { return *dm.cdsGet_Data; }, "CD_ESTABELECIMENTO");

        const tolv::ComandoPesquisaEstab todos = tolv::MontaPesquisaEstabelecimento({});
        const tolv::ComandoPesquisaEstab pela_busca = tolv::MontaPesquisaEstabelecimento({.nome = busca});
        paginas.Abre(todos.sql, todos.params, kLinhas);
        const int n = paginas.Total();
        const int meio = n / 2 / kLinhas * kLinhas;
        const int ultima = (n - 1) / kLinhas * kLinhas;
        std::printf("%d establishments, pages of %d rows, medians of %d rounds in ms; the search: names starting "
                    "with \"%s\"\n",
                    n, kLinhas, rodadas, busca.c_str());
        if (!so_escritas)
            std::printf("%-22s %-6s %8s %8s %8s %8s %8s %8s\n", "order", "read", "title", "middle", "next", "last",
                        "locate", "search");
        for (const char* coluna : so_escritas ? std::vector<const char*>{} : std::vector<const char*>(std::begin(kColunas), std::end(kColunas))) {
            for (bool crescente : {true, false}) {
                paginas.Abre(todos.sql, todos.params, kLinhas);
                const double titulo = Tempo(rodadas, nullptr, [&] { paginas.Ordena(coluna, crescente); });
                const bool indice = paginas.PeloIndice();
                // Each from the title click, where no row's place but the first page's is known.
                const auto clica = [&] { paginas.Ordena(coluna, crescente); };
                const double meio_ms = Tempo(rodadas, clica, [&] { paginas.Pagina(meio, kLinhas); });
                const double proxima = Tempo(rodadas, [&] {
                                                 clica();
                                                 paginas.Pagina(meio, kLinhas);
                                             },
                                             [&] { paginas.Pagina(meio + kLinhas, kLinhas); });
                const double ultima_ms = Tempo(rodadas, clica, [&] { paginas.Pagina(ultima, kLinhas); });
                // A row past a third of the list, as a saved record found again.
                const Value salvo = paginas.Valor(n / 3 + 7, "CD_ESTABELECIMENTO");
                const double localiza = Tempo(rodadas, clica, [&] { paginas.Localiza(salvo); });
                const double pesquisa = Tempo(rodadas, nullptr, [&] {
                    paginas.Abre(pela_busca.sql, pela_busca.params, kLinhas, {}, pela_busca.prefixo);
                    paginas.Ordena(coluna, crescente);
                });
                std::printf("%-18s %-4s %-6s %8.1f %8.1f %8.1f %8.1f %8.1f %8.1f\n", coluna, crescente ? "asc" : "desc",
                            indice ? "index" : "sorted", titulo, meio_ms, proxima, ultima_ms, localiza, pesquisa);
                std::fflush(stdout);
            }
        }
        // The first page as the database gave it when it sorted every row.
        const std::string ordenada = "SELECT * FROM (" + tolv::SeparaOrdem(todos.sql).first +
                                     ") TV_L ORDER BY TV_L.NOME_FANTASIA COLLATE WIN_PTBR, TV_L.CD_ESTABELECIMENTO "
                                     "ROWS 1 TO " + std::to_string(kLinhas);
        if (!so_escritas) {
            const double antiga = Tempo(rodadas, nullptr, [&] { tolv::Consulta(*dm.cdsGet_Data, ordenada, {}); });
            std::printf("the name's first page with every row sorted for it: %.1f ms\n", antiga);
        }

        // Another session's saves: a row that sorts first, added, then deleted.
        auto outra = dbs.ConnectMain();
        bool inserida = false;
        const auto escreve = [&] {
            auto tr = outra.StartTransaction();
            if (inserida)
                fw::data::fb::Execute(outra, tr, "DELETE FROM ZQ_ESTABELECIMENTO WHERE CD_ESTABELECIMENTO = 999999");
            else
                fw::data::fb::Execute(outra, tr,
                                      "INSERT INTO ZQ_ESTABELECIMENTO (CD_ESTABELECIMENTO, NOME_FANTASIA, RAZAO_SOCIAL, "
                                      "FLG_ATIVO) VALUES (999999, '0 OUTRA SESSAO', '0 OUTRA SESSAO', 'S')");
            tr.Commit();
            inserida = !inserida;
        };
        std::printf("the next page from the middle, %d moves on (ms): median, p90\n", movimentos);
        std::printf("%-22s %-12s %8s %8s\n", "order", "before it", "median", "p90");
        for (const char* coluna : {"NOME_FANTASIA", "CD_ESTABELECIMENTO"}) {
            for (bool escrita : {false, true}) {
                paginas.Abre(todos.sql, todos.params, kLinhas);
                paginas.Ordena(coluna, true);
                paginas.Pagina(meio, kLinhas);
                std::vector<double> t;
                for (int i = 0; i < movimentos; ++i) {
                    if (escrita) escreve();
                    const auto inicio = std::chrono::steady_clock::now();
                    paginas.Passo(1, kLinhas);
                    t.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio).count());
                }
                std::sort(t.begin(), t.end());
                std::printf("%-22s %-12s %8.2f %8.2f\n", coluna, escrita ? "a write" : "no write", t[t.size() / 2],
                            t[t.size() * 9 / 10]);
                std::fflush(stdout);
            }
        }
        if (inserida) escreve();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_listas: %s\n", e.what());
        return 1;
    }
    return 0;
}
