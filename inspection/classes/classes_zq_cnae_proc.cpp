/*
 * Describes the activity and procedure tables as compile-time data: numbered select texts, display
 * columns, keys and joined descriptions. Each TabelaInfo ties these pieces together, and the
 * constructors at the end do nothing but hand it to TClasseTabela, which holds the working code. A
 * change to a table is thus a change to its constants, and the column names have to agree across
 * all of them.
 */
#include "inspection/classes/classes_zq_cnae_proc.h"

namespace tolv {
namespace {

// ---- ZQ_TBCNAE ---------------------------------------------------------------
constexpr std::string_view kCnaeBase =
    "SELECT C.*, G.GR_DESCRI, S.SG_DESCRI FROM ZQ_TBCNAE C LEFT JOIN ZQ_TBCNGR G ON G.GR_CODIGO=C.GR_CODIGO "
    "LEFT JOIN ZQ_TBCNSG S ON S.SG_CODIGO=C.SG_CODIGO ";
// Texts 0 and 9 are the whole table and 2 is one row by key. Text 1 asks for a null key, which no
// row with a filled key meets, so it gives the columns without rows.
constexpr SqlTexto kCnaeSql[] = {
    {0, {kCnaeBase}},
    {1, {kCnaeBase, " WHERE C.CN_CODIGO IS NULL"}},
    {2, {kCnaeBase, " WHERE C.CN_CODIGO = :CN_CODIGO"}},
    {3, {kCnaeBase, " WHERE C.CN_DESCRI LIKE :CN_DESCRI "}},
    {9, {kCnaeBase}},
};
// The mask 9999-9/99 has seven digits and two separators, 9 characters in all, which is the
// tamanho given.
constexpr ColunaExibicao kCnaeExibicao[] = {
    {.coluna = "CN_CODIGO", .titulo = "Código", .mascara = "!9999-9/99;1;_", .obrigatorio = true, .tamanho = 9},
    {.coluna = "GR_CODIGO", .titulo = "Código Grupo"},
    {.coluna = "SG_CODIGO", .titulo = "Código Subgrupo"},
    {.coluna = "TT_CODIGO", .titulo = "Código"},
    {.coluna = "CN_DESCRI", .titulo = "Descrição", .tamanho = 255},
    {.coluna = "CN_LICFSN", .titulo = "Licença"},
    {.coluna = "CN_ORIENT", .titulo = "Orientação"},
    {.coluna = "CN_COMPLE", .titulo = "Complexidade"},
};
constexpr std::string_view kCnaeChaves[] = {"CN_CODIGO"};
// These come from the joins and are not columns of ZQ_TBCNAE, so a description added to the select
// belongs here too.
constexpr std::string_view kCnaeDescricoes[] = {"GR_DESCRI", "SG_DESCRI"};
constexpr TabelaInfo kCnaeInfo{.bancos = Bancos::FBeMSSQL,
                               .fb = kCnaeSql,
                               .mssql = kCnaeSql,
                               .exibicao = kCnaeExibicao,
                               .chaves = kCnaeChaves,
                               .descricoes = kCnaeDescricoes};

// ---- ZQ_TBPROC ---------------------------------------------------------------
constexpr std::string_view kProcBase =
    "SELECT P.*, E.ESPECIFICACAO, C.NOME AS PROCED, SC.DE_CLASS FROM ZQ_TBPROC P "
    "LEFT JOIN ESPECIALIDADES E ON E.CD_ESPEC = P.CD_ESPEC LEFT JOIN CADPROCED C ON C.CD_PROCED = P.CD_PROCED "
    "LEFT JOIN TU_SERV_CLASS SC ON SC.CD_SERVICO = P.CD_SERVICO AND SC.CD_CLASS = P.CD_CLASS ";
// The class join needs both CD_SERVICO and CD_CLASS, as a class code alone may occur under several
// services. LEFT JOIN keeps a procedure whose codes are empty or unknown, with null descriptions.
constexpr SqlTexto kProcSql[] = {
    {0, {kProcBase}},
    {1, {kProcBase, " WHERE P.PR_CODIGO IS NULL"}},
    {2, {kProcBase, " WHERE P.PR_CODIGO = :PR_CODIGO"}},
    {3, {kProcBase, " WHERE P.PR_DESCRI LIKE :PR_DESCRI "}},
    {9, {kProcBase}},
};
constexpr ColunaExibicao kProcExibicao[] = {
    {.coluna = "PR_CODIGO", .titulo = "Código", .obrigatorio = true},
    {.coluna = "PR_DESCRI", .titulo = "Descrição", .tamanho = 50},
    {.coluna = "CD_PROCED", .titulo = "Procedimento BPA", .tamanho = 11},
};
constexpr std::string_view kProcChaves[] = {"PR_CODIGO"};
// PROCED is the alias of CADPROCED.NOME in the select, not a column of its own table.
constexpr std::string_view kProcDescricoes[] = {"PROCED", "ESPECIFICACAO", "DE_CLASS"};
// No mssql texts are given, in line with Bancos::SoFB; widening `bancos` would call for them as
// well.
constexpr TabelaInfo kProcInfo{.bancos = Bancos::SoFB,
                               .fb = kProcSql,
                               .exibicao = kProcExibicao,
                               .chaves = kProcChaves,
                               .descricoes = kProcDescricoes};

}  // namespace

TZq_tbcnae::TZq_tbcnae() : TClasseTabela(kCnaeInfo) {}
TZq_tbproc::TZq_tbproc() : TClasseTabela(kProcInfo) {}

}  // namespace tolv
