/*
 * Supplies the constant descriptions from which the table classes for agreements, plans,
 * outpatient billing lines and procedures are built. For each table, a numbered list of SQL texts,
 * a list of display columns and the key names are gathered into one TabelaInfo, and the class
 * constructor hands that object to TClasseTabela. The classes add no logic of their own here, so a
 * change in behaviour is a change in these constants. A caller picks a query by its number and
 * must bind the parameters named in that text. Macros build the repeated SQL fragments, because
 * only literals, not string_view constants, can be joined at compile time by writing them side by
 * side.
 */
#include "healthtables/classes_faturamento.h"

namespace tolv {
namespace {

// ---- TConvenios ----------------------------------------------------------------------
#define CONV_COEFICIENTE(A, S) A ".DE_COE AS DE_COE_" S ", " A ".VALOR_COE AS VALOR_COE_" S
// Joins COEFICIENTES once per kind of coefficient, each time under its own alias.
// CONV_JUNCAO_COE("CH", "CD_COE_HOSP") gives "LEFT JOIN COEFICIENTES CH ON CH.CD_COE =
// C.CD_COE_HOSP ". The trailing space keeps the next join from running into the column name.
#define CONV_JUNCAO_COE(A, C) "LEFT JOIN COEFICIENTES " A " ON " A ".CD_COE = C." C " "
// Same pattern for the price tables. Both macros expect the outer query to name CONVENIOS as C.
#define CONV_JUNCAO_TAB(A, C) "LEFT JOIN TABELAS " A " ON " A ".CD_TABELA = C." C " "
// The LEFT JOINs keep an agreement in the result when a coefficient or price table is not set; its
// columns then come as null. For medicines and materials the specific TISS code wins and the
// general one is the fallback: with CD_TISS_TABELA_MED null and CD_TISS_TABELA 20,
// CD_TISS_TABELA_MEDI is 20. The suffix given to CONV_COEFICIENTE becomes part of the alias, so a
// new suffix also needs its two names in kConveniosDescricoes.
constexpr std::string_view kConvenios =
    "SELECT C.*, TP.CD_TISS_TABELA AS CD_TISS_TABELA_PROF, TH.CD_TISS_TABELA AS CD_TISS_TABELA_HOSP, "
    "TS.CD_TISS_TABELA AS CD_TISS_TABELA_SADT, COALESCE(TM.CD_TISS_TABELA_MED, TM.CD_TISS_TABELA) AS "
    "CD_TISS_TABELA_MEDI, COALESCE(TT.CD_TISS_TABELA_MAT, TT.CD_TISS_TABELA) AS CD_TISS_TABELA_MATE, "
    CONV_COEFICIENTE("CH", "H") ", " CONV_COEFICIENTE("CF", "F") ", " CONV_COEFICIENTE("CP", "P") ", "
    CONV_COEFICIENTE("CS", "S") ", " CONV_COEFICIENTE("CX", "X") ", " CONV_COEFICIENTE("CU", "UCO")
    " FROM CONVENIOS C " CONV_JUNCAO_COE("CH", "CD_COE_HOSP") CONV_JUNCAO_COE("CF", "CD_COE_FILME")
    CONV_JUNCAO_COE("CP", "CD_COE_PROF") CONV_JUNCAO_COE("CS", "CD_COE_SADT") CONV_JUNCAO_COE("CX", "CD_COE_RAIOX")
    CONV_JUNCAO_COE("CU", "CD_COE_UCO") CONV_JUNCAO_TAB("TP", "CD_TAB_PROF") CONV_JUNCAO_TAB("TH", "CD_TAB_HOSP")
    CONV_JUNCAO_TAB("TS", "CD_TAB_SADT") CONV_JUNCAO_TAB("TM", "CD_TAB_MED") CONV_JUNCAO_TAB("TT", "CD_TAB_MAT");
// Short form without the eleven joins. It has no alias C, so its conditions use bare column names,
// while those added to kConvenios need the C prefix.
constexpr std::string_view kConveniosLista = "SELECT CD_CONVENIO, NOME, ABRV_CONVENIO FROM CONVENIOS ";
// The number belongs to the entry and not to its position: the fourth entry is query 8. Query 1
// asks for a null key, which gives the columns without rows as long as each agreement has its
// code.
constexpr SqlTexto kConveniosSql[] = {
    {0, {kConvenios}},
    {1, {kConvenios, " WHERE C.CD_CONVENIO IS NULL"}},
    {2, {kConvenios, " WHERE C.CD_CONVENIO = :CD_CONVENIO"}},
    {8, {kConveniosLista, " WHERE CD_CONVENIO = :CD_CONVENIO"}},
    {9, {kConveniosLista}},
};
// Entries are positional, so a row that sets only the last number must still fill the mask and the
// flag before it with {} and false. The 18 of CNPJ counts the punctuation of its mask: 14 digits
// plus 4 separators.
constexpr ColunaExibicao kConveniosExibicao[] = {
    {"CD_CONVENIO", "Código", {}, true},
    {"NOME", "Nome", {}, false, 30},
    {"ABRV_CONVENIO", "Abreviação", {}, false, 10},
    {"CD_TAB_PROF", "Tab.Profissional", {}, false, 10},
    {"CD_TAB_HOSP", "Tab.Hospital", {}, false, 10},
    {"CD_TAB_SADT", "Tab.SADT", {}, false, 10},
    {"CD_TAB_MED", "Tab.Medicamento", {}, false, 10},
    {"CD_TAB_MAT", "Tab.Material", {}, false, 10},
    {"CD_COE_PROF", "Coef. Prof.", {}, false, 5},
    {"CD_COE_HOSP", "Coef. Hospital", {}, false, 5},
    {"CD_COE_SADT", "Coef. SADT", {}, false, 5},
    {"CD_COE_FILME", "Coef. Filme", {}, false, 5},
    {"CD_COE_UCO", "Coef. U.C.O.", {}, false, 5},
    {"TIPO_VALOR_MED", "Tipo Valor Medicamento"},
    {"TIPO_VALOR_MAT", "Tipo Valor Material"},
    {"TIPO_VALOR_OPM", "Tipo Valor OPM"},
    {"PERC_MED", "% Acre./Desc. Medicamento"},
    {"PERC_MAT", "% Acre./Desc. Material"},
    {"PERC_OPM", "% Acre./Desc. OPM"},
    {"REGISTRO_ANS", "Registro ANS", {}, false, 6},
    {"CNPJ", "CNPJ", "!99.999.999/9999-99;1;_", false, 18},
    {"TIPO_CIH", "Tipo CIH", {}, false, 2},
    {"CD_HOSP_CONVENIO", "Cód.Hospital", {}, false, 15},
    {"CD_CONVENIO_TISS", "Cód.Convênio p/ TISS", {}, false, 15},
    {"FLG_EXIGE_PLANO_PAC", "Exige Plano Cadastro Paciente", {}, false, 1},
    {"FLG_EXIGE_CARTEIRA_PAC", "Exige nº Carteira Cadastro Paciente", {}, false, 1},
    {"FLG_EXIGE_VALIDADE_PAC", "Exige Validade Cadastro Paciente", {}, false, 1},
    {"FLG_EXIGE_ADM_PAC", "Exige Admissão Cadastro Paciente", {}, false, 1},
};
constexpr std::string_view kConveniosChaves[] = {"CD_CONVENIO"};
// These names are the aliases that kConvenios takes from the joined tables. They must match the
// SELECT letter by letter; queries 8 and 9 do not deliver them.
constexpr std::string_view kConveniosDescricoes[] = {
    "CD_TISS_TABELA_PROF", "CD_TISS_TABELA_HOSP", "CD_TISS_TABELA_SADT", "CD_TISS_TABELA_MEDI", "CD_TISS_TABELA_MATE",
    "DE_COE_H",            "VALOR_COE_H",         "DE_COE_F",            "VALOR_COE_F",         "DE_COE_P",
    "VALOR_COE_P",         "DE_COE_S",            "VALOR_COE_S",         "DE_COE_X",            "VALOR_COE_X",
    "DE_COE_UCO",          "VALOR_COE_UCO"};
// Designated initializers must follow the member order of TabelaInfo. Members left out, such as
// .bancos here, keep the default of the struct.
constexpr TabelaInfo kConveniosInfo{.fb = kConveniosSql,
                                    .exibicao = kConveniosExibicao,
                                    .chaves = kConveniosChaves,
                                    .descricoes = kConveniosDescricoes};

// ---- TPlanos -----------------------------------------------------------------------------
constexpr std::string_view kPlanos =
    "SELECT P.*, PR.CD_PROCED, PR.DE_PROCED, PR.CD_TABELA FROM PLANOS P LEFT JOIN PROCEDIMENTO PR ON PR.ID_PROCED = "
    "P.ID_PROCED ";
// Query 2 lists the plans of one agreement and query 3 narrows that to one plan, so 3 needs both
// parameters. The conditions are qualified with P because PROCEDIMENTO is joined in.
constexpr SqlTexto kPlanosSql[] = {
    {0, {kPlanos}},
    {1, {kPlanos, " WHERE P.CD_CONVENIO IS NULL"}},
    {2, {kPlanos, " WHERE P.CD_CONVENIO = :CD_CONVENIO"}},
    {3, {kPlanos, " WHERE P.CD_CONVENIO = :CD_CONVENIO AND P.CD_PLANO = :CD_PLANO"}},
    {9, {kPlanos}},
};
// CD_PROCED, DE_PROCED and CD_TABELA come from the joined PROCEDIMENTO row and are null when
// ID_PROCED is null or finds no match.
constexpr ColunaExibicao kPlanosExibicao[] = {
    {"CD_CONVENIO", "Convênio", {}, true},
    {"CD_PLANO", "Plano", {}, true, 15},
    {"DE_PLANO", "Descrição do Plano", {}, false, 40},
    {"MULT_HOSP", "% Hospital"},
    {"MULT_PROF", "% Profissional"},
    {"MULT_MED", "% Medicamento"},
    {"MULT_MAT", "% Material"},
    {"MULT_SADT", "% SADT"},
    {"MULT_OPM", "% OPM"},
    {"ID_PROCED", "ID Procedimento"},
    {"CD_PROCED", "Cód.Procedimento"},
    {"DE_PROCED", "Descrição Procedimento", {}, false, 60},
    {"CD_TABELA", "Tabela", {}, false, 10},
    {"TIPO_DIARIA", "Tipo Diária (D,H)", {}, false, 1},
};
// A plan is identified only together with its agreement: the same CD_PLANO may occur under two
// values of CD_CONVENIO.
constexpr std::string_view kPlanosChaves[] = {"CD_PLANO", "CD_CONVENIO"};
constexpr std::string_view kPlanosDescricoes[] = {"CD_PROCED", "DE_PROCED", "CD_TABELA"};
// Firebird and SQL Server share one list here, so each text in kPlanosSql has to stay within the
// SQL that both understand.
constexpr TabelaInfo kPlanosInfo{.bancos = Bancos::FBeMSSQL,
                                 .fb = kPlanosSql,
                                 .mssql = kPlanosSql,
                                 .exibicao = kPlanosExibicao,
                                 .chaves = kPlanosChaves,
                                 .descricoes = kPlanosDescricoes};

// ---- TFatura_bpa_tu ------------------------------------------------------------------------
constexpr std::string_view kFatura = "SELECT * FROM FATURA_BPA_TU";
// Passing 0 as :CNES switches the unit filter off, since the second half is then true for each
// row; another value keeps only the units with that CNES. The fragment brings its own WHERE, so
// further conditions follow with AND.
#define BPA_UNIDADE_COMPETENCIA "WHERE ((U.CNES = :CNES) OR (0 = :CNES))"
// Queries 4 and 7 sum the 'C' lines, while 5 returns the 'I' lines one by one. Query 7 sets the
// age to 0 for procedures without attribute '012': lines of 2 at age 30 and 3 at age 45 become one
// row of 5, where query 4 gives two rows. GROUP BY names positions, so reordering the selected
// columns changes the grouping. In 7, PAT must hold at most one '012' row per procedure, or the
// sums multiply. EXIGE_CID in 5 is a count, 0 when PC has no row. Query 6 gives null on an empty
// table.
constexpr SqlTexto kFaturaSql[] = {
    {0, {kFatura}},
    {1, {kFatura, " WHERE ID_FATURA_BPA_TU IS NULL"}},
    {2, {kFatura, " WHERE ID_FATURA_BPA_TU = :ID_FATURA_BPA_TU"}},
    {3,
     {"SELECT FIRST 1 * FROM FATURA_BPA_TU F INNER JOIN CBPA C ON C.ANO = F.ANO AND C.MES = F.MES WHERE F.CD_UNIDADE "
      "= :CD_UNIDADE AND :DATA BETWEEN C.DT_INI AND C.DT_FIM "}},
    {4,
     {"SELECT U.CNES, F.ANO, F.MES, F.CD_CBO, F.CD_PROCED, F.IDADE, SUM(F.QTD) AS QTD FROM FATURA_BPA_TU F INNER "
      "JOIN CADUNI U ON U.CD_UNIDADE = F.CD_UNIDADE " BPA_UNIDADE_COMPETENCIA
      " AND (F.ANO = :ANO) AND (F.MES = :MES) AND (F.TIPO_BPA = 'C') GROUP BY 1,2,3,4,5,6 "}},
    {5,
     {"SELECT F.*, U.CNES, (SELECT COUNT(*) FROM PC WHERE CD_PROCED=F.CD_PROCED) AS EXIGE_CID FROM FATURA_BPA_TU F "
      "INNER JOIN CADUNI U ON U.CD_UNIDADE = F.CD_UNIDADE " BPA_UNIDADE_COMPETENCIA
      " AND (F.ANO = :ANO) AND (F.MES = :MES) AND (F.TIPO_BPA = 'I') ORDER BY F.ID_FATURA_BPA_TU "}},
    {6, {"SELECT MAX(ID_FATURA_BPA_TU) AS CODIGO FROM FATURA_BPA_TU "}},
    {7,
     {"SELECT U.CNES, F.ANO, F.MES, F.CD_CBO, F.CD_PROCED, CASE WHEN A.CD_ATRIBUTO IS NULL THEN 0 ELSE F.IDADE END AS "
      "IDADE, SUM(F.QTD) AS QTD FROM FATURA_BPA_TU F INNER JOIN CADUNI U ON U.CD_UNIDADE = F.CD_UNIDADE LEFT JOIN PAT "
      "A ON A.CD_PROCED = F.CD_PROCED AND A.CD_ATRIBUTO = '012' " BPA_UNIDADE_COMPETENCIA
      "   AND (F.ANO = :ANO)   AND (F.MES = :MES)   AND (F.TIPO_BPA = 'C') GROUP BY 1,2,3,4,5,6 "}},
    {9, {kFatura}},
};
constexpr std::string_view kData = "!99/99/9999;1;_";
// CNES and EXIGE_CID, which query 5 adds to the table's own columns, have no entry here.
constexpr ColunaExibicao kFaturaExibicao[] = {
    {"ID_FATURA_BPA_TU"},
    {"TIPO_BPA"},
    {"CD_UNIDADE"},
    {"ANO", {}, {}, false, 4},
    {"MES", {}, {}, false, 2},
    {"CD_PROCED", {}, {}, false, 11},
    {"QTD"},
    {"IDADE", {}, {}, false, 3},
    {"CD_CBO", {}, {}, false, 6},
    {"CNS_MEDICO", {}, {}, false, 15},
    {"DATA_ATEND", {}, kData},
    {"CD_CID", {}, {}, false, 5},
    {"CD_CARATER_ATEND", {}, {}, false, 2},
    {"NAUT", {}, {}, false, 13},
    {"PACIENTE", {}, {}, false, 30},
    {"CNS_PACIENTE", {}, {}, false, 15},
    {"SEXO", {}, {}, false, 1},
    {"DTNASCTO", {}, kData},
    {"CD_RACA", {}, {}, false, 2},
    {"CD_MUNICIPIO", {}, {}, false, 7},
    {"CD_NACIONALIDADE", {}, {}, false, 3},
    {"CD_ETNIA", {}, {}, false, 4},
    {"PRD_SERVICO", {}, {}, false, 3},
    {"PRD_CLASS", {}, {}, false, 3},
    {"PRD_EQUIPE", {}, {}, false, 12},
    {"PRD_LOGRAD_PCNTE", {}, {}, false, 3},
    {"PRD_CEP_PCNTE", {}, {}, false, 8},
    {"PRD_END_PCNTE", {}, {}, false, 30},
    {"PRD_COMPL_PCNTE", {}, {}, false, 10},
    {"PRD_NUM_PCNTE", {}, {}, false, 5},
    {"PRD_BAIRRO_PCNTE", {}, {}, false, 30},
    {"PRD_DDTEL_PCNTE", {}, {}, false, 2},
    {"PRD_TEL_PCNTE", {}, {}, false, 9},
    {"PRD_EMAIL_PCNTE", {}, {}, false, 40},
    {"MEDICO", {}, {}, false, 50},
};
constexpr std::string_view kFaturaChaves[] = {"ID_FATURA_BPA_TU"};
constexpr TabelaInfo kFaturaInfo{
    .bancos = Bancos::Qualquer, .fb = kFaturaSql, .exibicao = kFaturaExibicao, .chaves = kFaturaChaves};

// ---- TCadproced ------------------------------------------------------------------------------
constexpr std::string_view kCadproced = "SELECT * FROM CADPROCED";
// Both tests must hold: '0201010012' passes, but a shorter code such as '02010100' does not.
// Queries 7 and 13 share this text, so an edit changes both.
constexpr std::string_view kCadproced02 = " WHERE (CHAR_LENGTH(CD_PROCED) = 10) AND (CD_PROCED LIKE '02%')";
// Where a condition on a joined table stands decides which procedures survive. Query 11 tests the
// modality in the ON clause, so a '06' procedure without such a modality still comes; query 10
// uses an inner join and WHERE, so it drops out. A procedure with both '01' and '05' appears twice
// in either. Queries 5 and 14 return one row per linked CD_CID or CD_TIPOPREST, and a single row
// with null when there is no link. Query 12 is query 2 limited to ATIVO = 'S'.
constexpr SqlTexto kCadprocedSql[] = {
    {0, {kCadproced}},
    {1, {kCadproced, " WHERE CD_PROCED IS NULL"}},
    {2, {kCadproced, " WHERE CD_PROCED = :CD_PROCED"}},
    {3, {kCadproced, " WHERE TIPO_TABELA = :TIPO_TABELA"}},
    {5,
     {" SELECT P.CD_PROCED, PC.CD_CID FROM CADPROCED P LEFT JOIN PC ON PC.CD_PROCED = P.CD_PROCED WHERE P.CD_PROCED "
      "= :CD_PROCED"}},
    {6,
     {"SELECT * FROM CADPROCED P INNER JOIN PM PM ON PM.CD_PROCED = P.CD_PROCED LEFT JOIN PR PR ON PR.CD_PROCED = "
      "P.CD_PROCED WHERE (P.CD_PROCED = :CD_PROCED) AND (PR.CD_REGISTRO = '02')"}},
    {7, {kCadproced, kCadproced02}},
    {8, {"SELECT ATIVO FROM CADPROCED WHERE CD_PROCED = :CD_PROCED "}},
    {9, {kCadproced}},
    {10,
     {"SELECT P.*, PR.CD_REGISTRO FROM CADPROCED P INNER JOIN PM PM ON PM.CD_PROCED = P.CD_PROCED LEFT JOIN PR ON "
      "PR.CD_PROCED = P.CD_PROCED WHERE P.CD_PROCED = :CD_PROCED AND (PM.CD_MODALIDADE = '01' OR PM.CD_MODALIDADE = "
      "'05') "}},
    {11,
     {"SELECT P.CD_PROCED, P.NOME, P.VLR_TOTA AS VALOR FROM CADPROCED P LEFT JOIN PM PM ON PM.CD_PROCED = P.CD_PROCED "
      "AND (PM.CD_MODALIDADE = '01' OR PM.CD_MODALIDADE = '05') WHERE(P.CD_PROCED LIKE '06%') "}},
    {12, {"SELECT * FROM CADPROCED WHERE (CD_PROCED = :CD_PROCED) AND (ATIVO = 'S')"}},
    {13, {kCadproced, kCadproced02}},
    {14,
     {"SELECT P.CD_PROCED, PP.CD_TIPOPREST FROM CADPROCED P LEFT JOIN PP ON PP.CD_PROCED = P.CD_PROCED WHERE "
      "P.CD_PROCED = :CD_PROCED "}},
    {15,
     {"SELECT P.*, C.CD_CBO FROM CADPROCED P LEFT JOIN PCBO C ON C.CD_PROCED = P.CD_PROCED WHERE C.CD_CBO = :CD_CBO "}},
};
// Query 11 delivers VLR_TOTA under the name VALOR, so it fills the VALOR entry of this list.
constexpr ColunaExibicao kCadprocedExibicao[] = {
    {"CD_PROCED", "Cód.Procedimento", {}, true, 11},
    {"CODIGO", "Código", {}, false, 7},
    {"DIGITOVERIF", "Dígito", {}, false, 1},
    {"TIPOPAB", "PAB", {}, false, 3},
    {"NOME", "Procedimento", {}, false, 60},
    {"VALOR", "Valor"},
    {"ATIVO", "Ativo"},
    {"VALOR_PAR", "Valor Particular"},
    {"TIPO_TABELA", "Tabela", {}, false, 10},
};
constexpr std::string_view kCadprocedChaves[] = {"CD_PROCED"};
constexpr TabelaInfo kCadprocedInfo{.fb = kCadprocedSql, .exibicao = kCadprocedExibicao, .chaves = kCadprocedChaves};

}  // namespace

// The info objects have static storage duration, so they outlive an instance created while the
// program runs, and the base class may refer to them for as long as it exists.
TConvenios::TConvenios() : TClasseTabela(kConveniosInfo) {}
TPlanos::TPlanos() : TClasseTabela(kPlanosInfo) {}
TFatura_bpa_tu::TFatura_bpa_tu() : TClasseTabela(kFaturaInfo) {}
TCadproced::TCadproced() : TClasseTabela(kCadprocedInfo) {}

}  // namespace tolv
