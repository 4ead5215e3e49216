/*
 * Builds the SELECT behind the procedure search and leaves the window around it to
 * TfrmPesqEndereco. ComandoPesquisa starts from one of three statements, picked by the restriction
 * fields the caller filled, gathers the conditions in a vector and joins them last. Values travel
 * as named parameters, so each branch sets just those its own SQL names. Nothing here clears the
 * restriction fields after a search, so a caller sets or empties them before showing the picker.
 */
#include "inspection/pickers/f_pesq_procedimento_sus.h"

#include "common/modulos_sessao.h"
#include "common/text_helpers.h"
#include "common/texto_pesquisa.h"

namespace tolv {

using namespace fw::web;

TfrmPesq_Procedimento_SUS::TfrmPesq_Procedimento_SUS(Session& s)
    : TfrmPesqEndereco(s, {.nome = "frmPesq_Procedimento_SUS",
                           .caption = "Localizando Procedimento SUS",
                           .campos = {{"Descrição", "P.NOME"}, {"Código", "P.CD_PROCED"}},
                           .colunas = {{.field = "CD_PROCED", .title = "Código", .width = 100},
                                       {.field = "NOME", .title = "Descrição", .width = 460},
                                       {.field = "VALOR", .title = "Valor", .width = 90}},
                           .sql_base = "SELECT P.CD_PROCED, P.NOME FROM CADPROCED P ",
                           .chave = "CD_PROCED"}) {
    cmbCampo->SetName("cbPesquisa");
    cmbOpcao->SetName("cbOpcao");
    btnNovo->SetVisible(false);
}

std::string TfrmPesq_Procedimento_SUS::ComandoPesquisa(fw::data::Params& params) const {
    params = {};
    // This follows a join's ON condition directly, hence the leading AND. In the inner joins it
    // drops a procedure with none of these modalities; in the origin branch's left join it only
    // limits the PM rows joined. Any value but "S", an empty one included, also admits modality
    // 02.
    const std::string modalidade =
        vHospitalar == "S"
            ? " AND ((PM.CD_MODALIDADE = '01') OR (PM.CD_MODALIDADE = '05')) "
            : " AND ((PM.CD_MODALIDADE = '01') OR (PM.CD_MODALIDADE = '02') OR (PM.CD_MODALIDADE = '05')) ";
    std::string sql;
    std::vector<std::string> condicoes;
    // An origin takes precedence: with both vOrigem and vCBO filled, the occupation adds no
    // condition of its own.
    if (!vOrigem.empty()) {
        sql = "SELECT PO.CD_PROCED, P.NOME, P.VLR_TOTA AS VALOR, P.ATIVO FROM PO INNER JOIN CADPROCED P ON "
              "P.CD_PROCED = PO.CD_PROCED LEFT JOIN PM PM ON PM.CD_PROCED = P.CD_PROCED " +
              modalidade;
        condicoes = {"(PO.CD_PROCED_ORIGEM = :ORIGEM)", "(PO.TIPO = 'A')"};
        params.Set("ORIGEM", vOrigem);
    } else if (!vCBO.empty()) {
        sql = "SELECT PCBO.CD_PROCED, P.NOME, P.VLR_TOTA AS VALOR, P.ATIVO FROM PCBO INNER JOIN CADPROCED P ON "
              "P.CD_PROCED = PCBO.CD_PROCED INNER JOIN PM PM ON PM.CD_PROCED = P.CD_PROCED " +
              modalidade;
        condicoes = {"(PCBO.CD_CBO = :CBO)"};
        params.Set("CBO", vCBO);
    } else {
        // DISTINCT is needed because a procedure with two accepted modalities, say 01 and 02,
        // joins two PM rows and would be listed twice.
        sql = "SELECT DISTINCT P.CD_PROCED, P.NOME, P.VLR_TOTA AS VALOR, P.ATIVO FROM CADPROCED P INNER JOIN PM PM "
              "ON PM.CD_PROCED = P.CD_PROCED " +
              modalidade;
        condicoes = {"((P.CD_TABELA = 'TABUNIF') OR (P.CD_TABELA = 'UNIFICADA')) "};
    }
    const std::string texto = Utf8Upper(Trim(edConteudo->Text()));
    if (!texto.empty()) {
        const std::string coluna = cmbCampo->ItemIndex() == 1 ? "P.CD_PROCED" : "P.NOME";
        // The text is data, matched literally.
        params.Set("CONTEUDO", PadraoPesquisa(texto, cmbOpcao->ItemIndex() == 1, true, edConteudo->MaxLength()));
        condicoes.push_back("(" + coluna + " LIKE :CONTEUDO ESCAPE '\\')");
    }
    // Drugs and materials (group 06) are not procedures an agent performs.
    if (vCBO.empty()) condicoes.push_back("((P.CD_PROCED < '0600000000') OR (P.CD_PROCED > '0700000000'))");
    // The parentheses keep an OR inside the caller's condition from undoing the conditions before
    // it.
    if (!Trim(vCondicao).empty()) condicoes.push_back("(" + vCondicao + ")");
    // Each branch pushed at least one condition, so the statement always gets its WHERE from index
    // 0.
    for (size_t i = 0; i < condicoes.size(); ++i) sql += (i == 0 ? " WHERE " : " AND ") + condicoes[i];
    return sql;
}

std::string TfrmPesq_Procedimento_SUS::Ordem() const { return "NOME"; }

TfrmPesq_Procedimento_SUS& frmPesq_Procedimento_SUS(Session& s) {
    return s.FormInstance<TfrmPesq_Procedimento_SUS>();
}
TfrmPesq_Procedimento_SUS& frmPesq_Procedimento_SUS() { return frmPesq_Procedimento_SUS(SessaoAtual()); }

}  // namespace tolv
