#include "tests/support/test_databases.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <vector>

namespace tolv::testing {

namespace fs = std::filesystem;

TempFolder::TempFolder() {
    static std::atomic<int> counter{0};
    std::random_device rd;
    for (;;) {
        auto name = "tolv-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + "-" + std::to_string(rd() % 100000);
        m_path = fs::temp_directory_path() / name;
        if (fs::create_directory(m_path))
            break;
    }
}

TempFolder::~TempFolder() {
    std::error_code ec;
    fs::remove_all(m_path, ec);
}

void EnsureEmbeddedEngine() {
    static std::once_flag once;
    static TempFolder* engine_folder = nullptr;
    std::call_once(once, [] {
        // Lives as long as the process: the engine keeps its lock files there.
        static TempFolder folder;
        engine_folder = &folder;
        fw::data::fb::Environment::PrepareEmbedded(folder.Path().string());
    });
    (void)engine_folder;
}

std::string SourceDir() { return TOLV_SOURCE_DIR; }

std::string SchemaDir() { return SourceDir() + "/db"; }

fw::data::fb::Attachment CreateEmptyDatabase(const std::string& path) {
    EnsureEmbeddedEngine();
    return fw::data::fb::Attachment::Create({.database = path});
}

namespace {

//! Today as the embedded engine dates it (CURRENT_DATE: the process's local
//! time), "YYYY-MM-DD".
std::string Hoje() {
    const std::time_t agora = std::time(nullptr);
    std::tm tm{};
    localtime_r(&agora, &tm);
    char dia[16];
    std::strftime(dia, sizeof dia, "%Y-%m-%d", &tm);
    return dia;
}

//! A key of the scripts in db/ (names and contents), the demo choice and
//! the day the demo rows are dated from.
std::string ChaveDosScripts(bool demo, const std::string& dia) {
    std::vector<fs::path> arquivos;
    for (const auto& e : fs::directory_iterator(SchemaDir()))
        if (e.is_regular_file()) arquivos.push_back(e.path());
    std::sort(arquivos.begin(), arquivos.end());
    uint64_t h = 1469598103934665603ull;
    auto mistura = [&h](std::string_view t) {
        for (unsigned char c : t) h = (h ^ c) * 1099511628211ull;
    };
    mistura(demo ? "demo" : "vazio");
    mistura(dia);
    for (const auto& a : arquivos) {
        std::ifstream in(a, std::ios::binary);
        std::ostringstream conteudo;
        conteudo << in.rdbuf();
        mistura(a.filename().string());
        mistura(conteudo.str());
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return hex;
}

//! A set made and ready to copy, and the day its demo rows are dated from.
struct Prontas {
    fs::path pasta;
    std::string dia;
};

//! The folder holding databases made from the present scripts on the day
//! they are dated from, made once for all test processes of this user (they
//! wait for each other on a lock).
Prontas BasesProntas(bool demo) {
    const fs::path raiz = fs::temp_directory_path() / ("tolv-test-bases-" + std::to_string(getuid()));
    fs::create_directories(raiz);
    for (;;) {
        const std::string dia = Hoje();
        const std::string chave = ChaveDosScripts(demo, dia);
        const fs::path pronta = raiz / chave;
        if (fs::exists(pronta / "pronto")) return {pronta, dia};
        const int trava = ::open((raiz / (chave + ".lock")).c_str(), O_CREAT | O_RDWR, 0600);
        if (trava >= 0) ::flock(trava, LOCK_EX);
        bool feita = fs::exists(pronta / "pronto");
        if (!feita) {
            // Made aside and moved in whole, so a half-made set is never taken.
            const fs::path obra = raiz / (chave + ".obra-" + std::to_string(getpid()));
            fs::remove_all(obra);
            fs::create_directories(obra);
            CreateMissingDatabases({(obra / "main.fdb").string(), (obra / "log.fdb").string(), (obra / "photo.fdb").string()},
                                   SchemaDir(), demo);
            // A set made across midnight may date its rows from either day: made again.
            if (Hoje() == dia) {
                std::ofstream(obra / "pronto") << chave;
                fs::remove_all(pronta);
                fs::rename(obra, pronta);
                feita = true;
            } else {
                fs::remove_all(obra);
            }
        }
        if (trava >= 0) ::close(trava);
        if (feita) return {pronta, dia};
    }
}

}  // namespace

TestDatabases::TestDatabases(bool demo) {
    EnsureEmbeddedEngine();
    m_paths = {m_folder.File("main.fdb"), m_folder.File("log.fdb"), m_folder.File("photo.fdb")};
    // Making the databases is slow; copying a set made from the same scripts is not.
    const Prontas prontas = BasesProntas(demo);
    m_dia = prontas.dia;
    fs::copy_file(prontas.pasta / "main.fdb", m_paths.main);
    fs::copy_file(prontas.pasta / "log.fdb", m_paths.log);
    fs::copy_file(prontas.pasta / "photo.fdb", m_paths.photo);
}

std::unique_ptr<TestDatabases> TestDatabases::CopiaDe(const TestDatabases& modelo) {
    std::unique_ptr<TestDatabases> c(new TestDatabases(Copia{}));
    c->m_paths = {c->m_folder.File("main.fdb"), c->m_folder.File("log.fdb"), c->m_folder.File("photo.fdb")};
    c->m_dia = modelo.m_dia;
    fs::copy_file(modelo.m_paths.main, c->m_paths.main);
    fs::copy_file(modelo.m_paths.log, c->m_paths.log);
    fs::copy_file(modelo.m_paths.photo, c->m_paths.photo);
    return c;
}

}  // namespace tolv::testing
