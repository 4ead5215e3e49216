#include "common/preferencias_sessao.h"

#include "common/modulos_sessao.h"

namespace tolv {

namespace {

// Made on first use; its provider and dataset get the session's error hooks
// as they are added to the main data module (AtribuiEventosSeLigado).
struct PreferenciasSessao {
    explicit PreferenciasSessao(fw::web::Session& s) : pref(dm(s)) {}
    TPreferencias pref;
};

}  // namespace

TPreferencias& Preferencias(fw::web::Session& s) { return s.Singleton<PreferenciasSessao>().pref; }

}  // namespace tolv
