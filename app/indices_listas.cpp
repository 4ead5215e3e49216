#include "app/indices_listas.h"

namespace tolv {

namespace {

constexpr IndiceEsperado kIndices[] = {
#include "app/indices_listas.inc"
};

}  // namespace

std::span<const IndiceEsperado> IndicesDasListas() { return kIndices; }

}  // namespace tolv
