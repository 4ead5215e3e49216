/*
 * Ties the data core to the running web session. `dm` goes through ModuloDaSessao, so the main
 * data module is both a session singleton and an entry in the context's module list. Its
 * constructor reads the state and the login from that same ContextoSessao and then fills the
 * module's hooks, so `dados` has to be set before the first `dm` call of a session.
 */
#include "common/modulos_sessao.h"

#include <stdexcept>

#include "common/mensagens.h"
#include "common/trata_erro.h"
#include "common/valida_campo_lookup.h"
#include "core/classe_base.h"
#include "core/classes_usuario.h"

namespace tolv {

namespace {

//! The main data module as a session object: built on the session main
//! module's state, its hooks pointed at this session's error translation.
class TdmSessao : public Tdm {
public:
    explicit TdmSessao(fw::web::Session& s) : Tdm(Dados(s), ContextoDaSessao(s).acesso) {
        ContextoSessao* ctx = &ContextoDaSessao(s);
        // Copies the list at each call, so modules made after this one are included.
        ModulosDaSessao = [ctx] { return ctx->modulos; };
        TrataErroAtualizacao = [](const std::string& m, const fw::data::ClientDataSet* registro) {
            tolv::TrataErroAtualizacao(m, registro);
        };
        TrataErroPost = [](const std::string& m) { tolv::TrataErroPost(m); };
        MostraMensagem = [](std::string_view texto, int icone) { tolv::MostraMensagem(texto, icone); };
        ValidaCampoLookup = [this](const ArgumentosLookup& args, fw::data::Field& campo) {
            tolv::ValidaCampoLookup(*this, args, campo);
        };
        AdicionaTabelasUsuario(
            {Classe<TUsuario>(), Classe<TPermissao>(), Classe<TUsuario_Unidade>(), Classe<TUsuario_certificado>()});
    }

private:
    static DadosSessao& Dados(fw::web::Session& s) {
        // Still null when `dm` is called before the session main module exists; the throw then
        // stops the construction.
        DadosSessao* d = ContextoDaSessao(s).dados;
        if (!d) throw std::logic_error("o módulo principal da sessão ainda não foi criado");
        return *d;
    }
};

}  // namespace

fw::web::Session& SessaoAtual() {
    fw::web::Session* s = fw::web::Session::Current();
    if (!s) throw std::logic_error("nenhuma sessão ativa nesta chamada");
    return *s;
}

ContextoSessao& ContextoDaSessao(fw::web::Session& s) { return s.Singleton<ContextoSessao>(); }

Tdm& dm(fw::web::Session& s) { return ModuloDaSessao<TdmSessao>(s); }
Tdm& dm() { return dm(SessaoAtual()); }

}  // namespace tolv
