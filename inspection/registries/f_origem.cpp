/*
 * Describes the visit origins registry as data: the table class, the dataset that saves it, the
 * fields, the grid columns and the messages. The shared registry window does the work from this
 * description, so a change of field or text is made here.
 */
#include "inspection/registries/f_origem.h"

#include "common/modulos_sessao.h"
#include "core/classe_base.h"
#include "inspection/classes/classes_zq_codigos.h"
#include "inspection/dm_tolv_sessao.h"

namespace tolv {

const CadastroInfo kCadastroOrigem{
    .nome = "frmOrigem",
    .caption = ".: Cadastro de Origens de uma Visita",
    .acao = "acOrigem",
    .classe = &Classe<TZq_tbvior>(),
    .registro = [](fw::web::Session& s) -> fw::data::ClientDataSet& { return *dmTolv(s).cdsOrigem; },
    .chave = "OR_CODIGO",
    .descricao = "OR_DESCRI",
    .titulo_detalhes = "Detalhes da Origem",
    .campos = {{"OR_CODIGO", "Código", 90, true}, {"OR_DESCRI", "Descrição", 420}},
    .colunas = {{"OR_CODIGO", "Código", 80, 20}, {"OR_DESCRI", "Descrição"}},
    .obrigatorios = {{"OR_CODIGO", "O código da origem é obrigatório!"},
                     {"OR_DESCRI", "O nome da origem é obrigatório!"}},
    .pergunta_exclusao = "Deseja excluir a origem ",
    .arquivo_impressao = "Origem",
    .titulo_listagem = "Relação de Origens",
    .insere_com_tag10 = false,
};

// The overload without a session passes the current one to this function, so both reach the same
// form within a session.
TfrmOrigem& frmOrigem(fw::web::Session& s) { return s.FormInstance<TfrmOrigem>(); }
TfrmOrigem& frmOrigem() { return frmOrigem(SessaoAtual()); }

}  // namespace tolv
