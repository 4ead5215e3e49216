#include "shell/main_module.h"

#include "common/modulos_sessao.h"

namespace tolv {

TuMM::TuMM(fw::web::Session& s) : m_sessao(s) {
    CAM_SESSAO = s.CacheFolder().string();
    ContextoDaSessao(s).dados = this;
}

TuMM& uMM(fw::web::Session& s) { return s.Singleton<TuMM>(); }
TuMM& uMM() { return uMM(SessaoAtual()); }

}  // namespace tolv
