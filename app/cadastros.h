#pragma once
// The registries the main page opens from its menu as closable tabs, by
// menu action: the tab's title and the session's form. The main page lives
// below this layer, so it is handed these openers at start-up:
//
//   RegistraCadastros([&](std::string acao, AbreCadastro abre) { servidor.RegistraAba(acao, abre); });

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "framework/web/components/form.h"

namespace tolv {

using AbreCadastro = std::function<fw::web::Form&(fw::web::Session&)>;

struct AbaCadastro {
    std::string_view acao;                      //!< "acProvidencia"
    std::string_view titulo;                    //!< "Cad. Providências"
    fw::web::Form& (*abre)(fw::web::Session&);  //!< the session's instance of the form
};

//! The registry actions of the main menu built so far.
std::span<const AbaCadastro> AbasCadastro();

//! Hands every registry action and its opener to `registra`.
void RegistraCadastros(const std::function<void(std::string acao, AbreCadastro abre)>& registra);

}  // namespace tolv
