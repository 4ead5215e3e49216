#pragma once
// The report actions of the main menu ("04. Relatórios"): each opens a fresh
// instance of its parameter form modally and frees it when it closes. The
// main page lives below this layer, so it is handed these openers at start-up:
//
//   RegistraRelatorios([&](std::string acao, AbreRelatorio abre) { servidor.RegistraRelatorio(acao, abre); });

#include <functional>
#include <string>

namespace fw::web {
class Session;
}

namespace tolv {

using AbreRelatorio = std::function<void(fw::web::Session&)>;

//! Hands every report action and its opener to `registra`.
void RegistraRelatorios(const std::function<void(std::string acao, AbreRelatorio abre)>& registra);

}  // namespace tolv
