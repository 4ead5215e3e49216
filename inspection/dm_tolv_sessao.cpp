#include "inspection/dm_tolv_sessao.h"

#include "common/mensagens.h"
#include "common/modulos_sessao.h"

namespace tolv {

namespace {

class TdmTolvSessao : public TdmTolv {
public:
    explicit TdmTolvSessao(fw::web::Session& s) : TdmTolv(tolv::dm(s)) {
        MostraMensagem = [](std::string_view texto, int icone) { tolv::MostraMensagem(texto, icone); };
    }
};

}  // namespace

TdmTolv& dmTolv(fw::web::Session& s) { return ModuloDaSessao<TdmTolvSessao>(s); }
TdmTolv& dmTolv() { return dmTolv(SessaoAtual()); }

}  // namespace tolv
