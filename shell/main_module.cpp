/*
 * Sets up the session's shared record, links it into the session's context on construction, and
 * finds it again as one object per session.
 */
#include "shell/main_module.h"

#include <stdexcept>

#include "common/modulos_sessao.h"

namespace tolv {

TuMM::TuMM(fw::web::Session& s) : m_sessao(s) {
    CAM_SESSAO = s.CacheFolder().string();
    ContextoDaSessao(s).dados = this;
}

Criptos& TuMM::CriptosDaSessao() const {
    if (!criptos) throw std::logic_error("the session's cipher keys are not set");
    return *criptos;
}

TuMM& uMM(fw::web::Session& s) { return s.Singleton<TuMM>(); }
TuMM& uMM() { return uMM(SessaoAtual()); }

}  // namespace tolv
