/*
 * Configures the shared registry window for technicians and legal representatives and adds a
 * choice of responsibility under its edits. The combo box is bound to the same record source as
 * the edits, so the choice is loaded and saved with the rest of the record.
 */
#include "inspection/registries/f_responsaveis.h"

#include "common/modulos_sessao.h"
#include "core/classe_base.h"
#include "inspection/classes/classes_zq_estabelecimento.h"
#include "inspection/dm_tolv_sessao.h"

namespace tolv {

// The key appears in the list and the printed listing but not among the campos or the required
// fields, since it is drawn from a counter and not typed.
const CadastroInfo kCadastroResponsaveis{
    .nome = "frmResponsaveis",
    .caption = ".: Cadastro de Técnicos e Responsáveis Legais",
    .acao = "acResponsavel",
    .classe = &Classe<TZq_responsaveis>(),
    .registro = [](fw::web::Session& s) -> fw::data::ClientDataSet& { return *dmTolv(s).cdsResponsavel; },
    .chave = "CD_RESPONSAVEL",
    .descricao = "NOME",
    .sql_pesquisa = 4,
    .titulo_detalhes = "Dados do Técnico/Responsável Legal",
    .campos = {{"NOME", "Nome", 460},
               {"CPF", "CPF", 140},
               {"CONSELHO", "Conselho", 120},
               {"NUMEROCR", "Matrícula", 120},
               {"UFCR", "UF", 50}},
    .rotulo_pesquisa = "Nome",
    .colunas = {{"CD_RESPONSAVEL", "Código", 80, 20}, {"NOME", "Descrição"}, {"CONSELHO", "Conselho", 120}},
    .obrigatorios = {{"NOME", "O nome do responsável é obrigatório!"}},
    .pergunta_exclusao = "Deseja excluir o responsável ",
    .colunas_listagem = {{"CD_RESPONSAVEL", "Código", 0, 18},
                         {"NOME", "Nome"},
                         {"CONSELHO", "Conselho", 0, 28},
                         {"NUMEROCR", "Matrícula", 0, 28},
                         {"UFCR", "UF", 0, 12}},
    .arquivo_impressao = "Tecnicos e Responsaveis Legais",
    .titulo_listagem = "Relação de Técnicos e Responsáveis",
};

// The top comes from the number of edits the base has built: with five it is 8 + 48 * 5 = 248. The
// label goes there, the combo box 18 lower at 266, ending at 290, and the panel grows by 48 for
// this extra row.
TfrmResponsaveis::TfrmResponsaveis(fw::web::Session& s) : TfrmCadastro(s, kCadastroResponsaveis) {
    // Below the edits, in a row of its own.
    const int topo = 8 + 48 * int(edits.size());
    lblFLG_TECNICO_LEGAL = pnDetalhes->Add<fw::web::Label>("Responsabilidade");
    lblFLG_TECNICO_LEGAL->SetName("lblFLG_TECNICO_LEGAL");
    lblFLG_TECNICO_LEGAL->SetBounds(12, topo, 300, 16);
    dbcFLG_TECNICO_LEGAL = pnDetalhes->Add<TUniQuorvantDBComboBox>();
    dbcFLG_TECNICO_LEGAL->SetName("dbcFLG_TECNICO_LEGAL");
    dbcFLG_TECNICO_LEGAL->AddItems("Responsável técnico", "T");
    dbcFLG_TECNICO_LEGAL->AddItems("Representante legal", "L");
    dbcFLG_TECNICO_LEGAL->SetDataSource(dsRegistro.get());
    dbcFLG_TECNICO_LEGAL->SetDataField("FLG_TECNICO_LEGAL");
    dbcFLG_TECNICO_LEGAL->SetBounds(12, topo + 18, 200, 24);
    pnDetalhes->SetBounds(8, 8, pnDetalhes->Width(), pnDetalhes->Height() + 48);
}

// Detaches the combo box while the base's record source still exists; the base's members are
// destroyed only after this body.
TfrmResponsaveis::~TfrmResponsaveis() { dbcFLG_TECNICO_LEGAL->SetDataSource(nullptr); }

TfrmResponsaveis& frmResponsaveis(fw::web::Session& s) { return s.FormInstance<TfrmResponsaveis>(); }
TfrmResponsaveis& frmResponsaveis() { return frmResponsaveis(SessaoAtual()); }

}  // namespace tolv
