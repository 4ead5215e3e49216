// fault_saver: saves new establishments with their activities and
// technicians, one after another, until it is killed. The fault tests start
// it, kill it at random moments and check what the databases hold.
//
//   fault_saver ENGINE_FOLDER MAIN LOG PHOTO LOGIN
//
// Prints "begin N" before each save and "saved KEY" after its commit, one
// line each, flushed at once.

#include <unistd.h>

#include <cstdio>
#include <exception>
#include <string>

#include "framework/data/firebird/database.h"
#include "tests/faults/sessao_gravacao.h"

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: fault_saver ENGINE_FOLDER MAIN LOG PHOTO LOGIN\n");
        return 2;
    }
    try {
        // The same engine root as the test, so both share the engine's locks.
        fw::data::fb::Environment::PrepareEmbedded(argv[1]);
        tolv::faults::SessaoGravacao sessao({argv[2], argv[3], argv[4]}, argv[5]);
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
