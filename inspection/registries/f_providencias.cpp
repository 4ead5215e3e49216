/*
 * Describes the measures registry for the shared registry window: its table class, the dataset
 * that saves it, two required fields and the texts. No behaviour is added to the window.
 */
#include "inspection/registries/f_providencias.h"

#include "common/modulos_sessao.h"
#include "core/classe_base.h"
#include "inspection/classes/classes_zq_codigos.h"
#include "inspection/dm_tolv_sessao.h"

namespace tolv {

// insere_com_tag10 keeps its default here. Setting it to false, as the origins registry does,
// would stop the visit form's lookup from adding a measure.
const CadastroInfo kCadastroProvidencias{
    .nome = "frmProvidencias",
    .caption = ".: Cadastro de Providências",
    .acao = "acProvidencia",
    .classe = &Classe<TZq_tbprov>(),
    .registro = [](fw::web::Session& s) -> fw::data::ClientDataSet& { return *dmTolv(s).cdsProvidencia; },
    .chave = "PV_CODIGO",
    .descricao = "PV_DESCRI",
    .titulo_detalhes = "Detalhes da Providência",
    .campos = {{"PV_CODIGO", "Código", 90, true}, {"PV_DESCRI", "Descrição", 520}},
    .colunas = {{"PV_CODIGO", "Código", 80, 20}, {"PV_DESCRI", "Descrição"}},
    .obrigatorios = {{"PV_CODIGO", "O código da providência é obrigatório!"},
                     {"PV_DESCRI", "O nome da providência é obrigatório!"}},
    .pergunta_exclusao = "Deseja excluir a providência ",
    .arquivo_impressao = "Providencias",
    .titulo_listagem = "Relação de Providências",
};

TfrmProvidencias& frmProvidencias(fw::web::Session& s) { return s.FormInstance<TfrmProvidencias>(); }
TfrmProvidencias& frmProvidencias() { return frmProvidencias(SessaoAtual()); }

}  // namespace tolv
