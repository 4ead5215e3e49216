/*
 * Gives each session one lazily built report object and passes the screens' report shortcuts on to
 * it. Layout and print work is done by that object; what it has to show comes back through the
 * callbacks installed here, ending in a message box or the modal preview. The shortcuts without a
 * session argument resolve it through SessaoAtual().
 */
#include "reports/sessao_relatorio.h"

#include "common/mensagens.h"
#include "common/modulos_sessao.h"
#include "reports/atalhos_relatorio.h"
#include "reports/f_impressao.h"
#include "shell/main_module.h"

namespace tolv {

TReportClass& REL(fw::web::Session& s) {
    TuMM& mm = uMM(s);
    if (!mm._REL) {
        auto rel = std::make_shared<TReportClass>(s.CacheFolder().string(), dm(s));
        rel->MostraErro = [](const std::string& t) { MostraMensagem(t, icErro); };
        rel->MostraAlerta = [](const std::string& t) { MostraMensagem(t, icAlerta); };
        rel->MostraAviso = [](const std::string& t) { MostraMensagem(t, icInformacao); };
        // Holds the session by reference, so the report object must not outlive it; keeping it in
        // that session's uMM(s) ties the two together.
        rel->MostraImpressao = [&s](const DadosImpressao& d) { MostraPrevia(s, d); };
        // Stored only once the callbacks are set, so a failure above leaves `_REL` empty and the
        // next call builds it again.
        mm._REL = std::move(rel);
    }
    return *mm._REL;
}

TReportClass& REL() { return REL(SessaoAtual()); }

void MostraPrevia(fw::web::Session& s, const DadosImpressao& dados) {
    auto& previa = s.CreateForm<TfrmImpressao>();
    try {
        previa.UrlArquivo(dados.Arquivo);  // only the session's own files
    } catch (...) {
        // ShowModal has not run yet, so no closing will free the form: it is released here before
        // the error goes on.
        s.ReleaseForm(previa);
        throw;
    }
    previa.Arquivo = dados.Arquivo.string();
    previa.Relatorio = dados.Relatorio;
    previa.SetTag(dados.Imprimir ? 1 : 0);
    previa.ShowModal();  // freed when it closes
}

bool CarregarLayoutPadrao(fw::report::Report& Relatorio, std::string_view Origem) {
    return CarregarLayoutPadrao(REL(), Relatorio, Origem);
}

void CarregarLayoutNome(fw::report::Report& Relatorio, std::string_view Nome) {
    CarregarLayoutNome(REL(), Relatorio, Nome);
}

void AbrirGerenciadorLayout(std::string_view Origem, std::string_view Nome, fw::report::Report& Relatorio,
                            fw::report::Report& Original, fw::web::Form& Formulario) {
    AbrirGerenciadorLayout(REL(), Origem, Nome, Relatorio, Original, Formulario);
}

void GerarRelatorioImpressao(std::string_view ArquivoNome, fw::report::Report& Relatorio) {
    GerarRelatorioImpressao(REL(), ArquivoNome, Relatorio);
}

void AvisaNadaAImprimir() { MostraMensagem("Nada a Imprimir!", icInformacao); }

}  // namespace tolv
