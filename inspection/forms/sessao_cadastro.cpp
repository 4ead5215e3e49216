/*
 * Shows or hides a registry form's three editing buttons by the logged user's rights for one
 * action.
 */
#include "inspection/forms/sessao_cadastro.h"

#include "common/modulos_sessao.h"
#include "common/text_helpers.h"
#include "shell/main_module.h"
#include "shell/permissoes.h"

namespace tolv {

void AplicaPermissaoCadastro(fw::web::Component& Form, std::string_view Acao) {
    const auto direitos = LeDireitosBotoes(dm(), TextoParaInteiro(uMM().US_CODIGO), Acao);
    if (!direitos) return;
    // The names must match those the form gave its buttons: one named otherwise is passed over
    // silently.
    const std::pair<const char*, bool> botoes[] = {
        {"btnIncluir", direitos->incluir}, {"btnAlterar", direitos->alterar}, {"btnExcluir", direitos->excluir}};
    for (const auto& [nome, visivel] : botoes)
        if (fw::web::Component* b = Form.FindComponent(nome)) b->SetVisible(visivel);
}

}  // namespace tolv
