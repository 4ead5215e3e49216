#include "common/preferencias_sessao.h"

#include "common/modulos_sessao.h"
#include "framework/data/client_dataset.h"

namespace tolv {

namespace {

struct PreferenciasSessao {
    explicit PreferenciasSessao(fw::web::Session& s) : pref(dm(s)) {
        Tdm& d = dm(s);
        // Made after the session's first connect, it misses the wiring of that connect.
        if (d.AtribuiuEventos()) {
            fw::data::ClientDataSet* cds = pref.cdsPreferencia;
            cds->BeforeApplyUpdates = [&d](fw::data::ClientDataSet& x) { d.cdsBeforeApplyUpdates(x); };
            cds->OnPostError = [&d](fw::data::ClientDataSet& x, const std::exception& e, fw::data::DataAction& a) {
                d.cdsPostError(x, e, a);
            };
        }
    }
    TPreferencias pref;
};

}  // namespace

TPreferencias& Preferencias(fw::web::Session& s) { return s.Singleton<PreferenciasSessao>().pref; }

}  // namespace tolv
