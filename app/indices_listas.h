#pragma once
// The indexes of the paged lists' orders that db/main_sort_indexes.sql
// makes in the main database, by name and table, read from that script by
// the build: the start and --check name those a database lacks.

#include <span>

#include "shell/verificacao_inicial.h"

namespace tolv {

std::span<const IndiceEsperado> IndicesDasListas();

}  // namespace tolv
