/*
 * Describes the agents registry as data for the generic TfrmCadastro form and overrides two of its
 * steps. AntesDeGravar brings the code to its stored form, and ChaveAoCancelar handles a row that
 * has no code.
 */
#include "inspection/registries/f_agentes.h"

#include "common/modulos_sessao.h"
#include "common/text_helpers.h"
#include "core/classe_base.h"
#include "core/classes_registro.h"
#include "inspection/dm_tolv_sessao.h"

namespace tolv {

// One constant serves all sessions, so the dataset isn't stored in it: .registro is a function
// that finds the one belonging to the session it is given.
const CadastroInfo kCadastroAgentes{
    .nome = "frmAgentes",
    .caption = ".: Cadastro de Agentes",
    .acao = "acAgente",
    .classe = &Classe<TAgentes>(),
    .registro = [](fw::web::Session& s) -> fw::data::ClientDataSet& { return *dmTolv(s).cdsAgente; },
    .chave = "CD_AGENTE",
    .descricao = "NOME",
    .titulo_detalhes = "Dados do Agente",
    .campos = {{"CD_AGENTE", "Código", 50, true}, {"NOME", "Nome", 460}},
    .rotulo_pesquisa = "Nome",
    .colunas = {{"CD_AGENTE", "Código", 80, 20}, {"NOME", "Nome"}},
    .obrigatorios = {{"CD_AGENTE", "O código do agente é obrigatório!"}, {"NOME", "O nome do agente é obrigatório!"}},
    .pergunta_exclusao = "Deseja excluir o agente ",
    .colunas_listagem = {{"CD_AGENTE", "Código", 0, 20}, {"NOME", "Nome"}, {"AREA", "Área", 0, 20},
                         {"MICROAREA", "Microárea", 0, 20}},
    .arquivo_impressao = "Agentes",
    .titulo_listagem = "Relação de Agentes",
};

fw::data::Value TfrmAgentes::ChaveAoCancelar(const fw::data::Value& chave) const {
    // A code no row has, so the edit page stays empty.
    const bool vazia = chave.IsNull() || Trim(chave.AsString()).empty();
    // A null key and one made only of blanks are treated alike. Any other key is returned
    // unchanged, untrimmed.
    return vazia ? fw::data::Value("XX") : chave;
}

void TfrmAgentes::AntesDeGravar(fw::data::ClientDataSet& registro) {
    fw::data::Field& codigo = registro.FieldByName("CD_AGENTE");
    const std::string normal = CompletaZeros(Trim(codigo.AsString()), 2);
    // A code already in its final form isn't assigned again, so saving doesn't touch the field for
    // nothing.
    if (codigo.AsString() == normal) return;
    codigo.SetAsString(normal);
}

TfrmAgentes& frmAgentes(fw::web::Session& s) { return s.FormInstance<TfrmAgentes>(); }
TfrmAgentes& frmAgentes() { return frmAgentes(SessaoAtual()); }

}  // namespace tolv
