#pragma once
// The session's data modules, reached through parameterless accessors as
// the module's code expects (`dm`). Each web session owns its own: they are
// objects of the running session, made on first use and destroyed with it,
// newest first. The session main module (shell) gives the data core its
// session state when it is created, before any data module.

#include <vector>

#include "core/dados_sessao.h"
#include "core/dm_principal.h"
#include "framework/web/session.h"

namespace tolv {

//! What a session's data modules share: the main module's state, the
//! database login and the data modules made so far, in creation order.
struct ContextoSessao {
    DadosSessao* dados = nullptr;                   //!< the session main module's fields
    AcessoBancos acesso;                            //!< login of the module's connections
    std::vector<fw::data::DataModule*> modulos;     //!< in creation order
};

//! The running session; throws std::logic_error outside a session's event.
fw::web::Session& SessaoAtual();
ContextoSessao& ContextoDaSessao(fw::web::Session& s);

//! The session's main data module; its error hooks show the translated
//! messages in the session.
Tdm& dm();
Tdm& dm(fw::web::Session& s);

//! A data module of the session (constructed with the session), made on
//! first use and listed among the modules the main data module wires.
template <class T>
T& ModuloDaSessao(fw::web::Session& s) {
    T& m = s.Singleton<T>();
    auto& lista = ContextoDaSessao(s).modulos;
    fw::data::DataModule* base = &m;
    bool listado = false;
    for (auto* x : lista) listado = listado || x == base;
    if (!listado) lista.push_back(base);
    return m;
}

}  // namespace tolv
