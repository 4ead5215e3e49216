// fault_saver: saves new establishments with their activities and
// technicians, one after another, until it is killed. The fault tests start
// it, kill it at random moments and check what the databases hold.
//
//   fault_saver ENGINE_FOLDER MAIN LOG PHOTO LOGIN
//   fault_saver --ini FILE LOGIN    (databases and engine as the program sets them up)
//
// Prints "begin N" before each save and "saved KEY" after its commit, one
// line each, flushed at once.

#include <unistd.h>

#include <cstdio>
#include <exception>
#include <string>

#include "framework/data/firebird/database.h"
#include "shell/preparo_bancos.h"
#include "tests/faults/sessao_gravacao.h"

int main(int argc, char** argv) {
    const bool ini = argc == 4 && std::string(argv[1]) == "--ini";
    if (argc != 6 && !ini) {
        std::fprintf(stderr, "usage: fault_saver ENGINE_FOLDER MAIN LOG PHOTO LOGIN | --ini FILE LOGIN\n");
        return 2;
    }
    try {
        tolv::DatabasePaths bancos;
        if (ini) {
            const auto config = tolv::LoadConfiguration(argv[2]);
            tolv::PreparaBancos(config);
            bancos = config.databases;
        } else {
            // The same engine root as the test, so both share the engine's locks.
            fw::data::fb::Environment::PrepareEmbedded(argv[1]);
            bancos = {argv[2], argv[3], argv[4]};
        }
        tolv::faults::SessaoGravacao sessao(bancos, argv[ini ? 3 : 5]);
        const std::string prefixo = std::string(tolv::faults::kPrefixo) + std::to_string(getpid()) + " ";
        for (long n = 1;; ++n) {
            std::printf("begin %ld\n", n);
            std::fflush(stdout);
            const int64_t chave = sessao.NovoEstabelecimento(prefixo + std::to_string(n));
            std::printf("saved %lld\n", static_cast<long long>(chave));
            std::fflush(stdout);
        }
    } catch (const std::exception& e) {
        std::printf("error %s\n", e.what());
        std::fflush(stdout);
        return 1;
    }
}
