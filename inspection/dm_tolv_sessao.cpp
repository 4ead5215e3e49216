/*
 * Ties TdmTolv to a session: a derived class is built over that session's main data module and
 * points the message and lookup hooks at the shared functions.
 */
#include "inspection/dm_tolv_sessao.h"

#include "common/mensagens.h"
#include "common/modulos_sessao.h"
#include "common/valida_campo_lookup.h"

namespace tolv {

namespace {

class TdmTolvSessao : public TdmTolv {
public:
    explicit TdmTolvSessao(fw::web::Session& s) : TdmTolv(tolv::dm(s)) {
        MostraMensagem = [](std::string_view texto, int icone) { tolv::MostraMensagem(texto, icone); };
        // Captures `this` so that the lookup runs against this module's own `dm`.
        ValidaCampoLookup = [this](const ArgumentosLookup& args, fw::data::Field& campo) {
            tolv::ValidaCampoLookup(dm, args, campo);
        };
    }
};

}  // namespace

TdmTolv& dmTolv(fw::web::Session& s) { return ModuloDaSessao<TdmTolvSessao>(s); }
TdmTolv& dmTolv() { return dmTolv(SessaoAtual()); }

}  // namespace tolv
