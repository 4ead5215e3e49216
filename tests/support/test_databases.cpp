#include "tests/support/test_databases.h"

#include <unistd.h>

#include <atomic>
#include <mutex>
#include <random>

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

std::string SchemaDir() { return std::string(TOLV_SOURCE_DIR) + "/db"; }

fw::data::fb::Attachment CreateEmptyDatabase(const std::string& path) {
    EnsureEmbeddedEngine();
    return fw::data::fb::Attachment::Create({.database = path});
}

TestDatabases::TestDatabases(bool demo) {
    EnsureEmbeddedEngine();
    m_paths = {m_folder.File("main.fdb"), m_folder.File("log.fdb"), m_folder.File("photo.fdb")};
    CreateMissingDatabases(m_paths, SchemaDir(), demo);
}

std::unique_ptr<TestDatabases> TestDatabases::CopiaDe(const TestDatabases& modelo) {
    std::unique_ptr<TestDatabases> c(new TestDatabases(Copia{}));
    c->m_paths = {c->m_folder.File("main.fdb"), c->m_folder.File("log.fdb"), c->m_folder.File("photo.fdb")};
    fs::copy_file(modelo.m_paths.main, c->m_paths.main);
    fs::copy_file(modelo.m_paths.log, c->m_paths.log);
    fs::copy_file(modelo.m_paths.photo, c->m_paths.photo);
    return c;
}

}  // namespace tolv::testing
