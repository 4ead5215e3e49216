#pragma once
// The module's version: four decimal numbers (major, minor, release, build)
// of the program, as the main page shows them.

#include <string>
#include <string_view>

namespace tolv {

struct VersaoPrograma {
    int maior = 1, menor = 0, lancamento = 0, compilacao = 0;
};

//! The running program's version.
inline constexpr VersaoPrograma kVersaoModulo{1, 0, 0, 0};

//! "1.0.0.0"; with a non-blank prefix: prefix + " (" + version + ")".
std::string VersaoModulo(std::string_view Prefixo = "");
//! The file version of the named Windows program ("2.0.1.5"), read from
//! its version resource; "" when the file is missing or carries none.
std::string VersaoArquivo(std::string_view Arquivo);

}  // namespace tolv
