/*
 * Parses the embedded index script once, on first use.
 */
#include "app/indices_listas.h"

#include <stdexcept>
#include <vector>

namespace tolv {

std::span<const IndiceEsperado> IndicesDasListas() {
    static const std::vector<IndiceEsperado> indices = [] {
        auto lidos = IndicesDoScript(
#include "app/indices_listas.inc"
        );
        // Throwing leaves the static unset, so the next call parses again.
        if (lidos.empty()) throw std::logic_error("db/main_sort_indexes.sql makes no index");
        return lidos;
    }();
    return indices;
}

}  // namespace tolv
