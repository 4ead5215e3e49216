#include "shell/versao.h"

#include <cctype>

namespace tolv {

std::string VersaoModulo(std::string_view Prefixo) {
    const VersaoPrograma& v = kVersaoModulo;
    const std::string versao = std::to_string(v.maior) + "." + std::to_string(v.menor) + "." +
                               std::to_string(v.lancamento) + "." + std::to_string(v.compilacao);
    bool branco = true;
    for (char c : Prefixo) branco = branco && std::isspace(static_cast<unsigned char>(c));
    return branco ? versao : std::string(Prefixo) + " (" + versao + ")";
}

std::string VersaoArquivo(std::string_view) { return ""; }

}  // namespace tolv
