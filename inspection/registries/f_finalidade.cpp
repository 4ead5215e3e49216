/*
 * Sets up the visit purposes window entirely from data: the generic registry form does the work
 * and kCadastroFinalidade tells it which table, key, columns and texts to use.
 */
#include "inspection/registries/f_finalidade.h"

#include "common/modulos_sessao.h"
#include "core/classe_base.h"
#include "inspection/classes/classes_zq_codigos.h"
#include "inspection/dm_tolv_sessao.h"

namespace tolv {

// FI_CODIGO and FI_DESCRI must match the columns of the session's cdsFinalidade, as the form
// reaches them by name. Both are required, each with its own message.
const CadastroInfo kCadastroFinalidade{
    .nome = "frmFinalidade",
    .caption = ".: Cadastro de Finalidades de uma Visita",
    .acao = "acFinalidade",
    .classe = &Classe<TZq_tbvifi>(),
    .registro = [](fw::web::Session& s) -> fw::data::ClientDataSet& { return *dmTolv(s).cdsFinalidade; },
    .chave = "FI_CODIGO",
    .descricao = "FI_DESCRI",
    .titulo_detalhes = "Detalhes da Finalidade",
    .campos = {{"FI_CODIGO", "Código", 90, true}, {"FI_DESCRI", "Descrição", 420}},
    .colunas = {{"FI_CODIGO", "Código", 80, 20}, {"FI_DESCRI", "Descrição"}},
    .obrigatorios = {{"FI_CODIGO", "O código da finalidade é obrigatório!"},
                     {"FI_DESCRI", "O nome da finalidade é obrigatório!"}},
    .pergunta_exclusao = "Deseja excluir a finalidade ",
    .arquivo_impressao = "Finalidades",
    .titulo_listagem = "Relação de Finalidades",
};

TfrmFinalidade& frmFinalidade(fw::web::Session& s) { return s.FormInstance<TfrmFinalidade>(); }
TfrmFinalidade& frmFinalidade() { return frmFinalidade(SessaoAtual()); }

}  // namespace tolv
