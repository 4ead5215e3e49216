/*
 * Fetches the list module from the given session, or from the current one.
 */
#include "common/dm_lista_sessao.h"

#include "common/modulos_sessao.h"

namespace tolv {

TdmLista& dmLista(fw::web::Session& s) { return ModuloDaSessao<TdmLista>(s); }
TdmLista& dmLista() { return dmLista(SessaoAtual()); }

}  // namespace tolv
