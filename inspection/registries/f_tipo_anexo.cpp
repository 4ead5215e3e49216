/*
 * Configures the shared registry window for the types of attached document and changes the heading
 * of its printed listing. Listagem takes the base's listing and attaches CabecalhoUnidade to it,
 * which edits the layout's heading band so that it shows the unit in place of the municipality.
 */
#include "inspection/registries/f_tipo_anexo.h"

#include "common/modulos_sessao.h"
#include "core/classe_base.h"
#include "core/classes_anexo.h"
#include "core/dm_principal.h"
#include "framework/report/layout.h"

namespace tolv {

const CadastroInfo kCadastroTipo_Anexo{
    .nome = "frmTipo_Anexo",
    .caption = ".: Cadastro de Tipos de Documento Anexo",
    .classe = &Classe<TTipo_anexo>(),
    .registro = [](fw::web::Session& s) -> fw::data::ClientDataSet& { return *dm(s).cdsTipAnex; },
    .chave = "ID_TIPO_ANEXO",
    .descricao = "DE_TIPO_ANEXO",
    .sql_pesquisa = 5,
    .titulo_detalhes = "Dados do Tipo de Documento Anexo",
    .campos = {{"DE_TIPO_ANEXO", "Tipo de Documento", 420}},
    .rotulo_pesquisa = "Tipo de Documento:",
    .colunas = {{"ID_TIPO_ANEXO", "Código", 80, 20}, {"DE_TIPO_ANEXO", "Descrição"}},
    .obrigatorios = {{"DE_TIPO_ANEXO", "O tipo de documento é obrigatório"}},
    .pergunta_exclusao = "Deseja excluir o tipo de anexo ",
    .arquivo_impressao = "TipoAnexo",
    .titulo_listagem = "Relação de Tipos de Documento Anexo",
    .cabecalho_listagem = "CabUnidade",
    .ordena = false,
    .linhas_grid = 8,
};

namespace {

//! The municipality header of the listing gives way to the unit's: its
//! name in bold 16 pt and its address line in bold 8 pt.
void CabecalhoUnidade(fw::report::Layout& layout) {
    for (fw::report::Band& b : layout.bands) {
        if (b.name != "Cabecalho") continue;
        // Components already fed by CabUnidade go as well, so the two added below are not printed
        // over others from the same source. Bands with another name are left as they are.
        std::erase_if(b.components, [](const fw::report::Component& c) {
            return c.name == "imgBrasao" || c.name == "lblCEP" || c.pipeline == "CabUnidade";
        });
        auto campo = [](const char* nome, double topo, double altura, double tamanho) {
            fw::report::Component c;
            c.kind = fw::report::ComponentKind::DBText;
            c.name = std::string("dbt") + nome;
            c.pipeline = "CabUnidade";
            c.field = nome;
            c.top = topo;
            c.height = altura;
            c.width = 200;
            c.font.size = tamanho;
            c.font.bold = true;
            return c;
        };
        b.components.push_back(campo("NOMEFANTASIA", 0, 7, 16));
        b.components.push_back(campo("CAB4", 9, 4, 8));
    }
}

}  // namespace

ListagemCadastro TfrmTipo_Anexo::Listagem() const {
    // Starting from the base's listing keeps the title, columns and file name set in
    // kCadastroTipo_Anexo; only the layout hook is replaced.
    ListagemCadastro l = TfrmCadastro::Listagem();
    l.ajusta = CabecalhoUnidade;
    return l;
}

TfrmTipo_Anexo& frmTipo_Anexo(fw::web::Session& s) { return s.FormInstance<TfrmTipo_Anexo>(); }
TfrmTipo_Anexo& frmTipo_Anexo() { return frmTipo_Anexo(SessaoAtual()); }

}  // namespace tolv
