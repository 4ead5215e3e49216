#pragma once
// The indexes of the paged lists' orders that db/main_sort_indexes.sql
// makes in the main database, as that script defines them (the build
// embeds it): the start and --check name those a database lacks or holds
// otherwise, and --create-indexes makes them.

#include <span>

#include "shell/indices_principal.h"

namespace tolv {

std::span<const IndiceEsperado> IndicesDasListas();

}  // namespace tolv
