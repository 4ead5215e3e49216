/*
 * Keeps record counts in one process-wide table guarded by a mutex, grouped by database and
 * statement and then told apart by parameters. Guarda stores or refreshes an entry; Le hands it
 * back only while its write number still matches and it is recent enough. A stale entry stays in
 * place until a newer count replaces it or the table is emptied.
 */
#include "core/contagens_compartilhadas.h"

#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace tolv {

namespace {

// Beyond this many kept counts the old ones go: a search's words and
// parameters vary without end, and every count ages out anyway.
constexpr size_t kMaximo = 4096;

struct Guardada {
    fw::data::Params params;
    Contagem contagem;
};

struct Guardadas {
    std::mutex mutex;
    std::map<std::string, std::vector<Guardada>> por_comando;  //!< database and statement
    size_t quantas = 0;
};

Guardadas& Todas() {
    static Guardadas g;
    return g;
}

std::string Chave(const std::string& banco, const std::string& sql) { return banco + '\n' + sql; }

bool Iguais(const fw::data::Params& a, const fw::data::Params& b) { return a.Items() == b.Items(); }

}  // namespace

std::optional<Contagem> ContagensCompartilhadas::Le(const std::string& banco, const std::string& sql,
                                                    const fw::data::Params& params, uint64_t escritas,
                                                    std::chrono::steady_clock::time_point desde) {
    Guardadas& g = Todas();
    std::lock_guard lock(g.mutex);
    const auto it = g.por_comando.find(Chave(banco, sql));
    if (it == g.por_comando.end()) return std::nullopt;
    // Guarda updates in place, so a parameter set has one entry at most: the first match decides,
    // and a stale one ends the search.
    for (const Guardada& c : it->second)
        if (Iguais(c.params, params))
            return c.contagem.escritas == escritas && c.contagem.quando > desde
                       ? std::optional<Contagem>(c.contagem)
                       : std::nullopt;
    return std::nullopt;
}

void ContagensCompartilhadas::Guarda(const std::string& banco, const std::string& sql,
                                     const fw::data::Params& params, const Contagem& contagem) {
    Guardadas& g = Todas();
    std::lock_guard lock(g.mutex);
    // Emptying the whole table keeps the limit without tracking age. It must come before the
    // reference below is taken, which clear() would leave dangling.
    if (g.quantas >= kMaximo) {
        g.por_comando.clear();
        g.quantas = 0;
    }
    std::vector<Guardada>& do_comando = g.por_comando[Chave(banco, sql)];
    for (Guardada& c : do_comando)
        if (Iguais(c.params, params)) {
            // Two sessions counted at once: the later reading stands.
            if (contagem.quando >= c.contagem.quando) c.contagem = contagem;
            return;
        }
    do_comando.push_back({params, contagem});
    ++g.quantas;
}

}  // namespace tolv
