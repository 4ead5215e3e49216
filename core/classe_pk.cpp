/*
 * Supplies the numbered statements, display entries and key column of table PK as constant data
 * for TClasseTabela.
 */
#include "core/classe_pk.h"

namespace tolv {
namespace {

constexpr std::string_view kBase = "SELECT * FROM PK";

constexpr SqlTexto kSql[] = {
    {0, {kBase}},
    {1, {kBase, " WHERE TABELA IS NULL"}},
    {2, {kBase, " WHERE TABELA = :TABELA"}},
    {3, {"SELECT ID FROM PK WHERE TABELA = :TABELA"}},
    {9, {kBase}},
};

constexpr ColunaExibicao kExibicao[] = {
    {.coluna = "TABELA", .titulo = "TABELA", .obrigatorio = true, .tamanho = 30},
    {.coluna = "ID", .titulo = "ID"},
};

constexpr std::string_view kChaves[] = {"TABELA"};

// Qualquer makes Get_SQL answer from this one list whatever database kind is passed.
constexpr TabelaInfo kInfo{.bancos = Bancos::Qualquer, .fb = kSql, .exibicao = kExibicao, .chaves = kChaves};

}  // namespace

// The base keeps a reference, so kInfo must have static lifetime.
TPk::TPk() : TClasseTabela(kInfo) {}

}  // namespace tolv
