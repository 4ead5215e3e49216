/*
 * Describes RELATORIO as constant data: numbered Firebird statements, display entries and the key
 * column. kInfo ties these arrays together and the constructor passes it to TClasseTabela, so
 * changing the table's behaviour here means editing data, not logic.
 */
#include "core/classe_relatorio.h"

namespace tolv {
namespace {

// Statement 7 below does not build on this text: it works out FLG_IMP for one unit. A layout
// exclusive to :CD_UNIDADE gives 'S'; when its origin has such a layout, the others give 'N';
// otherwise FLG_PADRAO decides.
constexpr std::string_view kBase = "SELECT * FROM RELATORIO";

// The texts are kept exactly, trailing blanks and inner runs of blanks included.
constexpr SqlTexto kSql[] = {
    {0, {kBase}},
    {1, {kBase, " WHERE NOME IS NULL"}},
    {2, {kBase, " WHERE NOME = :NOME"}},
    {3,
     {"SELECT NOME, DESCRICAO, ORIGEM, FLG_PADRAO, COALESCE(FLG_PADRAO,'N') AS FLG_IMP, LAYOUT FROM RELATORIO WHERE "
      "(ORIGEM = :ORIGEM) "}},
    {4, {kBase, " WHERE ID_RELATORIO = :ID_RELATORIO"}},
    {5, {"SELECT FIRST 1 * FROM RELATORIO WHERE (ORIGEM = :ORIGEM) AND (FLG_PADRAO = 'S') "}},
    {6, {"SELECT FIRST 1 NOME FROM RELATORIO WHERE (ORIGEM = :ORIGEM) AND (FLG_PADRAO = 'S') "}},
    {7,
     {"SELECT R.NOME, R.DESCRICAO, R.CD_UNIDADE_EXCLUSIVA, R.FLG_PADRAO, CASE WHEN R.CD_UNIDADE_EXCLUSIVA = "
      ":CD_UNIDADE THEN 'S'      WHEN EXISTS(SELECT * FROM RELATORIO WHERE (ORIGEM = R.ORIGEM) AND "
      "(CD_UNIDADE_EXCLUSIVA IS NOT NULL) AND (CD_UNIDADE_EXCLUSIVA = :CD_UNIDADE)) THEN 'N'      ELSE R.FLG_PADRAO "
      "END AS FLG_IMP FROM RELATORIO R WHERE (ORIGEM = :ORIGEM) "}},
    {9, {kBase}},
};

constexpr ColunaExibicao kExibicao[] = {
    {.coluna = "NOME", .titulo = "Nome", .obrigatorio = true, .tamanho = 20},
    {.coluna = "DESCRICAO", .titulo = "Descrição", .tamanho = 60},
    {.coluna = "ORIGEM", .titulo = "Origem", .tamanho = 25},
    {.coluna = "LAYOUT", .titulo = "Layout"},
    {.coluna = "LAYOUT_ANTERIOR", .titulo = "Layout Anterior"},
    {.coluna = "FLG_PADRAO", .titulo = "Padrão"},
};

constexpr std::string_view kChaves[] = {"NOME"};

// Only fb statements are supplied, which goes with bancos being SoFB.
constexpr TabelaInfo kInfo{.bancos = Bancos::SoFB, .fb = kSql, .exibicao = kExibicao, .chaves = kChaves};

}  // namespace

TRelatorio::TRelatorio() : TClasseTabela(kInfo) {}

}  // namespace tolv
