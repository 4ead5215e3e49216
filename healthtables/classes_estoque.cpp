/*
 * Describes the stock items, other medicines, suppliers and prescription models with their items
 * as constant data: numbered SQL statements, display columns, key columns and the names of columns
 * brought in by joins. Each table gathers its arrays in one TabelaInfo, and the class constructor
 * at the end hands that to TClasseTabela, so no class here adds behaviour of its own. A statement
 * is a number plus text pieces meant to be read one after another, which is why blanks at the
 * edges of pieces matter. Throughout, statement 0 is the plain select, 1 asks for a null key and 2
 * filters by a key column.
 */
#include "healthtables/classes_estoque.h"

namespace tolv {
namespace {

// ---- TCadest ----------------------------------------------------------------------------
#define EST_ESTOQUE "LEFT JOIN ESTOQUE E ON E.CD_UNIDADE = :CD_UNIDADE AND E.CADPRO = C.CADPRO "
// The price-list code packs laboratory (1-3), medicine (4-8) and presentation (9-12).
#define EST_BRASINDICE                                                                                           \
    "LEFT JOIN BRASINDICE B ON B.CD_MEDI = CAST(SUBSTRING(C.BRASINDICE FROM 4 FOR 5) AS VARCHAR(5))      AND "     \
    "B.CD_LABO = CAST(SUBSTRING(C.BRASINDICE FROM 1 FOR 3) AS VARCHAR(3))      AND B.CD_APRE = "                   \
    "CAST(SUBSTRING(C.BRASINDICE FROM 9 FOR 4) AS VARCHAR(4)) "
// The unit is tested inside the stock join, not in a WHERE, so an item with no stock row in
// :CD_UNIDADE still comes back, with the E columns null. Every statement built on this text
// therefore needs :CD_UNIDADE bound, even number 0. The price-list join cuts C.BRASINDICE by
// position: 123456789012 gives laboratory 123, medicine 45678 and presentation 9012, and all three
// must match. PRODUTO_UNIFICOU is a typed null that only reserves a column of 100 characters in
// the result.
constexpr std::string_view kCadest =
    "SELECT E.QUAN1, E.QUAN2, E.QUAN3, E.VAUN1, E.VATO1, E.VATO2, E.VATO3, E.VATO4, E.CD_UNIDADE, E.ESTOQUEMIN, "
    "E.ESTOQUEMAX, E.ESTOQUEMIN AS ESTOQUEMIN2, G.NOME AS NOME_GRUPO, SG.NOME AS SUBGRUPO_NOME, L.NOME AS "
    "LABORATORIO, CL.DE_CLASSIF, U.UNIDADE, P.DE_PSICO, F.DE_FRACAO, B.DE_MEDI, B.QTD_EMB, B.VALOR_UNT, B.CD_TISS, "
    "B.CD_TUSS, CM.DE_CATMAT, CE.DE_MEDICAMENTO, CM.FLG_TIPO, MC.DE_CAPSULA, A.DE_APLICACAO, C.*, CAST(NULL AS "
    "VARCHAR(100)) AS PRODUTO_UNIFICOU FROM CADEST C " EST_ESTOQUE
    "LEFT JOIN CADGRUPO G ON G.GRUPO = C.GRUPO LEFT JOIN CADSUBGRUPO SG ON SG.GRUPO = C.GRUPO AND SG.SUBGRUPO = "
    "C.SUBGRUPO LEFT JOIN CADLAB L ON L.CD_LAB = C.CD_LAB LEFT JOIN CADEST_CLASSIF CL ON CL.CD_CLASSIF = "
    "C.CD_CLASSIF LEFT JOIN UNIDADE U ON U.UNID1 = C.UNID1 LEFT JOIN MANIPULA_CAPSULAS MC ON MC.CD_CAPSULA = "
    "C.CD_CAPSULA LEFT JOIN PSICOTROPICO P ON P.CD_PSICO = C.CD_PSICO LEFT JOIN FRACAO F ON F.CD_FRACAO = "
    "C.CD_FRACAO LEFT JOIN CATMAT CM ON CM.CD_CATMAT = C.CD_CATMAT LEFT JOIN CATMAT_ESUS CE ON CE.CD_CATMAT = "
    "C.CD_CATMAT_ESUS LEFT JOIN APLICACAO_MEDICACAO A ON A.CD_APLICACAO = C.CD_APLICACAO " EST_BRASINDICE;
// Stops right after FROM CADEST C although it already selects from E, L, B and P. Whoever uses it
// must add a join for E and then EST_LISTA_JUNCOES, or the aliases stay undefined. The E join is
// left out because it varies: statement 9 takes the outer join and lists all items, statement 19
// an inner one that drops items without stock.
#define EST_LISTA                                                                                                \
    "SELECT C.ID, C.CADPRO, C.DISC1, C.UNID1, C.FLG_ATIVO, C.TIPOPRO, E.QUAN3, L.NOME AS LABORATORIO, E.VAUN1, "   \
    "E.VATO4, E.VAUNVEN, C.BRASINDICE, B.QTD_EMB, B.VALOR_UNT, C.DIV_FRACAO, P.DE_PSICO, C.CD_APLICACAO, "         \
    "C.FLG_MANIPULADO, C.CD_CADEST_TUSS, C.CD_CADEST_TISS, C.CD_CADEST_SIMPRO, C.CD_CADEST_ABCFARMA, C.QTDETQ "     \
    "FROM CADEST C "
// Supplies P, B and L for EST_LISTA, but not E. Each join depends only on columns of C, and the
// text ends in a blank so that a condition can follow directly.
#define EST_LISTA_JUNCOES                                                                                        \
    "LEFT JOIN PSICOTROPICO P ON P.CD_PSICO = C.CD_PSICO " EST_BRASINDICE "LEFT JOIN CADLAB L ON L.CD_LAB = "       \
    "C.CD_LAB "
#define EST_PRECOS                                                                                               \
    "SELECT E.VAUN1, E.VATO4, C.VAUNVEN, C.VAUNVEN2, C.VAUNVEN3, B.VALOR_UNT, E.CD_UNIDADE, U.UNIDADE, B.DE_MEDI, " \
    "B.QTD_EMB, A.DE_APLICACAO, C.CADPRO, C.DISC1, C.UNID1, C.BRASINDICE, C.CD_CADEST_TISS, C.CD_CADEST_TUSS, "   \
    "C.CD_CADEST_SIMPRO, C.CD_CADEST_ABCFARMA, C.TIPOPRO, CAST(NULL AS DOUBLE PRECISION) AS VALOR_FATOR FROM "      \
    "CADEST C " EST_ESTOQUE "LEFT JOIN UNIDADE U ON U.UNID1 = C.UNID1 LEFT JOIN APLICACAO_MEDICACAO A ON "          \
    "A.CD_APLICACAO = C.CD_APLICACAO " EST_BRASINDICE
// Brings its own WHERE, so it must come first among the conditions and anything after it must
// start with AND.
#define EST_TISS_SIM " WHERE (NOT C.CD_CADEST_TISS IS NULL AND C.CD_CADEST_TISS <> '') "
// The parentheses are essential. AND binds tighter than OR, so without them the filters added by
// statements 15 and 17 would apply only to the second half, and inactive items with a null code
// would get through.
#define EST_TISS_NAO " WHERE (C.CD_CADEST_TISS IS NULL OR C.CD_CADEST_TISS = '') "
// Statements 14 to 17 cross two choices: with or without a TISS code, and TIPOPRO P or M. Number 5
// takes the label quantity of the lot and falls back to the item's QTDETQ when that is null.
// Number 10 yields one row even for an empty subgroup, with ULTIMO null and QUANTIDADE 0, so a
// caller must handle the null before counting on from it. In 12 the WHERE on E cancels the outer
// join: an item without stock in the unit gives no row. Numbers 4 and 7 differ in that 7 has no
// condition at all.
constexpr SqlTexto kCadestSql[] = {
    {0, {kCadest}},
    {1, {kCadest, " WHERE C.CADPRO IS NULL"}},
    {2, {kCadest, " WHERE C.CADPRO = :CADPRO"}},
    {3,
     {"SELECT C.DISC1, C.UNID1, C.TIPOPRO, C.FLG_ATIVO, C.FLG_DOSE_DIARIA, C.FLG_DOCUM, C.FLG_LABORATORIO, "
      "C.FLG_MANIPULADO, C.CD_CAPSULA, C.CD_APLICACAO, C.QTD_MIN_SAIDA, C.QTD_MAX_SAIDA, E.VAUN1 AS PRECO, E.VATO4 "
      "AS PRECOMEDIO, E.QUAN3, E.VATO3, E.VAUNVEN, C.VAUNPREG AS PRECOPREGAO FROM CADEST C LEFT JOIN ESTOQUE E ON "
      "E.CADPRO = C.CADPRO AND E.CD_UNIDADE = :CD_UNIDADE WHERE C.CADPRO = :CADPRO"}},
    {4, {"SELECT CADPRO FROM CADEST WHERE ID LIKE :ID"}},
    {5,
     {"SELECT B.CADPRO, B.LOTE, B.VENCIMENTO, CASE WHEN B.QTD_ETIQUETA IS NULL THEN P.QTDETQ ELSE B.QTD_ETIQUETA END "
      "AS QTDETQ FROM LOTE_CODBAR B LEFT JOIN CADEST P ON P.CADPRO = B.CADPRO WHERE B.CODIGO_BARRA = :CODIGO_BARRA"}},
    {6,
     {"SELECT B.CADPRO, B.CD_LAB, C.QTDETQ FROM CADEST_CODBAR B LEFT JOIN CADEST C ON C.CADPRO = B.CADPRO WHERE "
      "B.CODIGO_BARRA = :CODIGO_BARRA"}},
    {7, {"SELECT C.CADPRO, C.DISC1, C.UNID1 FROM CADEST C "}},
    // One item's key by its identifier or bar code; the first row found.
    {8, {"SELECT FIRST 1 CADPRO FROM CADEST WHERE (ID = :ID OR CD_BARRA= :ID) "}},
    {9, {EST_LISTA EST_ESTOQUE EST_LISTA_JUNCOES}},
    {10,
     {"SELECT MAX(CODIGO) AS ULTIMO, (SELECT COUNT(*) FROM CADEST WHERE GRUPO = :GRUPO AND SUBGRUPO = :SUBGRUPO) AS "
      "QUANTIDADE FROM CADEST WHERE GRUPO = :GRUPO AND SUBGRUPO = :SUBGRUPO"}},
    {11,
     {"SELECT P.CADPRO, P.ID, P.DISC1, P.GRUPO, G.NOME AS NOME_GRUPO, P.SUBGRUPO, P.UNID1, P.FLG_ATIVO, SG.NOME AS "
      "NOME_SUBGRUPO FROM CADEST P LEFT JOIN CADSUBGRUPO SG ON SG.GRUPO = P.GRUPO AND SG.SUBGRUPO = P.SUBGRUPO LEFT "
      "JOIN CADGRUPO G ON G.GRUPO = SG.GRUPO WHERE P.CADPRO = :CADPRO"}},
    {12,
     {"SELECT C.ID, C.CADPRO, C.DISC1, C.UNID1, C.FLG_ATIVO, C.TIPOPRO, E.QUAN3, E.VAUN1, E.VATO4, C.BRASINDICE, "
      "B.VALOR_UNT FROM CADEST C " EST_ESTOQUE EST_BRASINDICE "WHERE E.CD_UNIDADE = :CD_UNIDADE AND E.CADPRO = "
      ":CADPRO "}},
    {13, {kCadest, " WHERE (C.FLG_ATIVO = 'T')"}},
    {14, {kCadest, EST_TISS_SIM, "AND (C.FLG_ATIVO = 'T') ", "AND (C.TIPOPRO = 'P') "}},
    {15, {kCadest, EST_TISS_NAO, "AND (C.FLG_ATIVO = 'T') ", "AND (C.TIPOPRO = 'P') "}},
    {16, {kCadest, EST_TISS_SIM, "AND (C.FLG_ATIVO = 'T') ", "AND (C.TIPOPRO = 'M') "}},
    {17, {kCadest, EST_TISS_NAO, "AND (C.FLG_ATIVO = 'T') ", "AND (C.TIPOPRO = 'M') "}},
    {18, {kCadest, " WHERE C.CADPRO_COMPRAS = :CADPRO_COMPRAS "}},
    // Only the items with stock in the unit.
    {19,
     {EST_LISTA "INNER JOIN ESTOQUE E ON E.CD_UNIDADE = :CD_UNIDADE AND E.CADPRO = C.CADPRO AND E.QUAN1 > 0 "
                EST_LISTA_JUNCOES}},
    {20, {EST_PRECOS "WHERE C.TIPOPRO = 'P'"}},
    {21, {EST_PRECOS "WHERE C.TIPOPRO = 'M'"}},
    // Ends in "AND ": the caller appends the last condition.
    {22, {"SELECT * FROM CADEST_NFE WHERE CNPJ = :CNPJ AND CADPRO_FOR = :CADPRO_FOR AND "}},
};
// The values after the name are the label, the edit mask, a flag and the text size. The flag is
// set on GRUPO, SUBGRUPO, CODIGO and ID as well as on CADPRO, so it does not mirror kCadestChaves
// and the two must be maintained separately. The size of 12 for BRASINDICE fits the 3 + 5 + 4
// characters that the price-list join cuts out of it.
constexpr ColunaExibicao kCadestExibicao[] = {
    {"CADPRO", "Código", {}, true, 11},
    {"GRUPO", "Cód.Grupo", {}, true, 3},
    {"SUBGRUPO", "Cód.SubGrupo", {}, true, 3},
    {"CODIGO", "Sequência", {}, true, 3},
    {"DISC1", "Descrição", {}, false, 150},
    {"UNID1", "Cód.Unidade", {}, false, 5},
    {"TIPOPRO", "Tipo", {}, false, 1},
    {"APDOS", "Apresentação do Fabricante", {}, false, 50},
    {"DISCR1", "Descrição Completa", {}, false, 255},
    {"CD_LAB", "Cód.Laboratório"},
    {"NOMEDOSAL", "Sal", {}, false, 80},
    {"ID", "ID", {}, true},
    {"QTDETQ", "Qtd. Etiqueta"},
    {"CD_CLASSIF", "Cód.Classificação"},
    {"CD_PSICO", "Cód.Psicotrópico"},
    {"CD_FRACAO", "Cód.Fração", {}, false, 5},
    {"DIV_FRACAO", "Qtde.Fração"},
    {"BRASINDICE", "Cód.BRASINDICE", {}, false, 12},
    {"VAUNVEN", "Preço de Venda"},
    {"FLG_ATIVO", "Ativo(S/N)"},
    {"CD_CADEST_TISS", "Cód.TISS", {}, false, 10},
    {"CD_CADEST_SIMPRO", "Cód.SIMPRO", {}, false, 10},
    {"FLG_DOSE_DIARIA", "Exige Dose Diária", {}, false, 1},
    {"CD_CADEST_ABCFARMA", "Cód.ABCFarma", {}, false, 9},
};
constexpr std::string_view kCadestChaves[] = {"CADPRO"};
// Exactly the columns that kCadest selects besides C.*, under their aliases: SUBGRUPO_NOME, not
// NOME. A column added to or renamed in the joined part of that select has to be changed here too.
// ESTOQUEMIN2 is a second copy of ESTOQUEMIN from the same stock row.
constexpr std::string_view kCadestDescricoes[] = {
    "QUAN1",      "QUAN2",       "QUAN3",         "VAUN1",          "VATO1",      "VATO2",       "VATO3",
    "VATO4",      "CD_UNIDADE",  "ESTOQUEMIN",    "ESTOQUEMIN2",    "NOME_GRUPO", "SUBGRUPO_NOME", "LABORATORIO",
    "DE_CLASSIF", "UNIDADE",     "DE_PSICO",      "DE_FRACAO",      "DE_CATMAT",  "DE_MEDICAMENTO", "QTD_EMB",
    "DE_MEDI",    "VALOR_UNT",   "CD_TISS",       "CD_TUSS",        "DE_CAPSULA", "DE_APLICACAO", "FLG_TIPO",
    "PRODUTO_UNIFICOU", "ESTOQUEMAX"};
constexpr TabelaInfo kCadestInfo{
    .fb = kCadestSql, .exibicao = kCadestExibicao, .chaves = kCadestChaves, .descricoes = kCadestDescricoes};

// ---- TCadest_outros -------------------------------------------------------------------------
constexpr std::string_view kOutros =
    "SELECT OP.*, U.UNIDADE, A.DE_APLICACAO, CE.DE_MEDICAMENTO FROM CADEST_OUTROS OP LEFT JOIN UNIDADE U ON U.UNID1 = "
    "OP.UNID1 LEFT JOIN APLICACAO_MEDICACAO A ON A.CD_APLICACAO = OP.CD_APLICACAO LEFT JOIN CATMAT_ESUS CE ON "
    "CE.CD_CATMAT = OP.CD_CATMAT_ESUS ";
// In statement 5 each half fills the other's key with a typed null, so both halves have the same
// columns: a medicine has CADPRO null and TIPO O, a stock item CD_MEDICAMENTO null and TIPO P.
// Because TIPO differs, UNION can never merge a medicine with a stock item of the same
// description. The active flag is S in CADEST_OUTROS but T in CADEST, so the two conditions are
// not interchangeable.
constexpr SqlTexto kOutrosSql[] = {
    {0, {kOutros}},
    {1, {kOutros, " WHERE OP.CD_MEDICAMENTO IS NULL"}},
    {2, {kOutros, " WHERE OP.CD_MEDICAMENTO = :CD_MEDICAMENTO"}},
    {3, {kOutros, " WHERE DISC1 LIKE :DISC1 "}},
    {4, {kOutros, " WHERE DISC1 = :DISC1 "}},
    // The prescribable products: active other medicines, and active stock
    // items that may be prescribed (with two leading blanks).
    {5,
     {"SELECT CAST(NULL AS VARCHAR(11)) AS CADPRO, O.CD_MEDICAMENTO, O.CD_MEDICAMENTO AS CD_PRODUTO, O.CD_APLICACAO, "
      "CAST(O.DISC1 AS VARCHAR(200)) AS DISC1, O.UNID1, CAST('O' AS CHAR(1)) AS TIPO FROM CADEST_OUTROS O  WHERE "
      "(O.FLG_ATIVO = 'S') UNION SELECT P.CADPRO, CAST(NULL AS INTEGER) AS CD_MEDICAMENTO, P.CADPRO AS CD_PRODUTO, "
      "P.CD_APLICACAO, CAST('  '||P.DISC1 AS VARCHAR(200)) AS DISC1, P.UNID1, CAST('P' AS CHAR(1)) AS TIPO FROM "
      "CADEST P WHERE (P.FLG_ATIVO = 'T') AND (P.FLG_RECEITA = 'S') "}},
    {9, {kOutros}},
};
constexpr ColunaExibicao kOutrosExibicao[] = {
    {"CD_MEDICAMENTO", {}, {}, true},
    {"DISC1", {}, {}, false, 200},
    {"UNID1", {}, {}, false, 5},
};
constexpr std::string_view kOutrosChaves[] = {"CD_MEDICAMENTO"};
// The three joined columns of kOutros. Statement 5 returns none of them, since it selects straight
// from the two product tables.
constexpr std::string_view kOutrosDescricoes[] = {"UNIDADE", "DE_APLICACAO", "DE_MEDICAMENTO"};
constexpr TabelaInfo kOutrosInfo{
    .fb = kOutrosSql, .exibicao = kOutrosExibicao, .chaves = kOutrosChaves, .descricoes = kOutrosDescricoes};

// ---- TDesfor ------------------------------------------------------------------------------
constexpr std::string_view kDesfor = "SELECT * FROM DESFOR";
// kDesfor ends without a blank, so every condition must begin with one, or the table name would
// run into WHERE. Statements 3, 4 and 13 all compare INSMF, but 13 names its parameter :CNPJ, so
// the binding differs. The LIKE in 5 adds no wildcards; they have to be part of the bound value.
constexpr SqlTexto kDesforSql[] = {
    {0, {kDesfor}},
    {1, {kDesfor, " WHERE CODIF IS NULL"}},
    {2, {kDesfor, " WHERE CODIF = :CODIF"}},
    {3, {"SELECT CODIF, NOME FROM DESFOR WHERE INSMF = :INSMF"}},
    {4, {kDesfor, " WHERE INSMF = :INSMF"}},
    {5, {kDesfor, " WHERE NOME LIKE :NOME "}},
    {9, {kDesfor}},
    {12, {kDesfor, " WHERE CODIF_COMPRAS = :CODIF_COMPRAS "}},
    {13, {kDesfor, " WHERE CODIF_NFE = 'S' AND INSMF = :CNPJ "}},
};
// Shared by the three telephone columns of the supplier. The doubled backslashes are C++ escapes,
// so the mask itself holds one before each parenthesis. A filled number, (999)9999-9999, takes 14
// characters and fits the size of 15 given to those columns.
constexpr std::string_view kFone3 = "!\\(999\\)9999-9999;1;_";
// Sizes leave room for punctuation: the CEP mask gives 5 + 1 + 3 = 9 characters, and 18 is the
// length of a CNPJ written with its dots, slash and dash. The supplier statements compare INSMF as
// it is stored, so a value has to be bound in the same written form to match.
constexpr ColunaExibicao kDesforExibicao[] = {
    {"CODIF", "Cód.Fornecedor", {}, true},
    {"NOME", "Razão Social/Fornecedor", {}, false, 80},
    {"ENDER", "Endereço", {}, false, 50},
    {"COMPL", "Complemento", {}, false, 20},
    {"CEP", "CEP", "99999\\-999;1;_", false, 9},
    {"CEPCI", "Cidade", {}, false, 30},
    {"UF", "UF", {}, false, 2},
    {"INSMF", "CNPJ", {}, false, 18},
    {"INEST", "Inscrição Estadual", {}, false, 15},
    {"OBSER", "Observação", {}, false, 30},
    {"VENCI", "Vencimento", "!99/99/9999;1;_"},
    {"BANCO", "Banco", {}, false, 80},
    {"AGENC", "Agência", {}, false, 6},
    {"CONTA", "Conta Corrente", {}, false, 15},
    {"TELEF", "Telefone", kFone3, false, 15},
    {"FAX", "FAX", kFone3, false, 15},
    {"NOMEFANTASIA", "Nome Fantasia", {}, false, 80},
    {"CONTATO", "Contato", {}, false, 50},
    {"CONTATO_FONE", "Telefone Contato", kFone3, false, 15},
    {"HOMEPAGE", "Site na Internet", {}, false, 50},
    {"EMAIL", "Email", {}, false, 50},
};
constexpr std::string_view kDesforChaves[] = {"CODIF"};
// Sets no descricoes, because kDesfor reads a single table and has no joined columns to name; the
// omitted member keeps its default. kModeloInfo does the same.
constexpr TabelaInfo kDesforInfo{.fb = kDesforSql, .exibicao = kDesforExibicao, .chaves = kDesforChaves};

// ---- TPrescricao_modelo ----------------------------------------------------------------------
constexpr std::string_view kModelo = "SELECT * FROM PRESCRICAO_MODELO";
constexpr SqlTexto kModeloSql[] = {
    {0, {kModelo}},
    {1, {kModelo, " WHERE CD_PRESCRICAO_MODELO IS NULL"}},
    {2, {kModelo, " WHERE CD_PRESCRICAO_MODELO = :CD_PRESCRICAO_MODELO"}},
    {9, {kModelo}},
};
constexpr ColunaExibicao kModeloExibicao[] = {
    {"CD_PRESCRICAO_MODELO", {}, {}, true},
    {"DE_PRESCRICAO_MODELO", {}, {}, false, 50},
    {"FLG_MODULO"},
    {"CD_MEDICO", {}, {}, false, 7},
};
constexpr std::string_view kModeloChaves[] = {"CD_PRESCRICAO_MODELO"};
constexpr TabelaInfo kModeloInfo{.fb = kModeloSql, .exibicao = kModeloExibicao, .chaves = kModeloChaves};

// ---- TPrescricao_modelo_item -------------------------------------------------------------------
// An item is a stock product or a service.
constexpr std::string_view kItem =
    "SELECT I.*, CASE WHEN I.CADPRO IS NOT NULL THEN P.DISC1 ELSE S.DE_SERVICO END AS DISC1, P.UNID1, A.DE_APLICACAO "
    "FROM PRESCRICAO_MODELO_ITEM I LEFT JOIN CADEST P ON P.CADPRO = I.CADPRO LEFT JOIN CADSERVICO S ON S.CD_SERVICO = "
    "I.CD_SERVICO LEFT JOIN APLICACAO_MEDICACAO A ON A.CD_APLICACAO = I.CD_APLICACAO ";
// Blank at both ends, so it can follow kItem and be followed by the AND of statement 3.
constexpr std::string_view kItemModelo = " WHERE CD_PRESCRICAO_MODELO = :CD_PRESCRICAO_MODELO ";
// Statement 2 returns all items of one model, while 3 needs both parameters to reach a single
// item.
constexpr SqlTexto kItemSql[] = {
    {0, {kItem}},
    {1, {kItem, " WHERE CD_PRESCRICAO_MODELO IS NULL "}},
    {2, {kItem, kItemModelo}},
    {3, {kItem, kItemModelo, "AND CD_PRESCRICAO_ITEM = :CD_PRESCRICAO_ITEM "}},
    {9, {kItem}},
};
constexpr ColunaExibicao kItemExibicao[] = {
    {"CD_PRESCRICAO_MODELO", {}, {}, true},
    {"CD_PRESCRICAO_ITEM", {}, {}, true},
    {"CADPRO", {}, {}, false, 11},
    {"ID_PROCED"},
    {"CD_SERVICO"},
    {"QUANTIDADE"},
    {"UNIDADE", {}, {}, false, 10},
    {"REPETIR"},
    {"REPETIR_INTERVALO"},
    {"REPETIR_INTERVALOR_TIPO"},
};
// The key has two parts, so an item number identifies a row only together with its model.
constexpr std::string_view kItemChaves[] = {"CD_PRESCRICAO_ITEM", "CD_PRESCRICAO_MODELO"};
// DISC1 is computed by the CASE in kItem: a row with CADPRO set shows the product's description,
// otherwise the service's. The choice looks only at CADPRO, so if that product is not found DISC1
// is null even when CD_SERVICO is filled. UNID1 comes from the product alone and is null for a
// service.
constexpr std::string_view kItemDescricoes[] = {"DISC1", "UNID1", "DE_APLICACAO"};
constexpr TabelaInfo kItemInfo{
    .fb = kItemSql, .exibicao = kItemExibicao, .chaves = kItemChaves, .descricoes = kItemDescricoes};

}  // namespace

// The description passed here is constexpr at namespace scope, so it is ready before any dynamic
// initialisation and lasts for the whole program. An object of these classes can therefore be
// built at any moment without its table data being missing.
TCadest::TCadest() : TClasseTabela(kCadestInfo) {}
TCadest_outros::TCadest_outros() : TClasseTabela(kOutrosInfo) {}
TDesfor::TDesfor() : TClasseTabela(kDesforInfo) {}
TPrescricao_modelo::TPrescricao_modelo() : TClasseTabela(kModeloInfo) {}
TPrescricao_modelo_item::TPrescricao_modelo_item() : TClasseTabela(kItemInfo) {}

}  // namespace tolv
