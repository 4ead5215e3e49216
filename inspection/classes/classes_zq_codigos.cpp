/*
 * Defines five small code tables, each a code and a description, entirely through constants. Every
 * table has its select texts, display columns and key gathered in a TabelaInfo, which its
 * constructor passes to TClasseTabela. None of them joins another table, so no `descricoes` list
 * is set. Other inspection selects join these tables by code to show the descriptions.
 */
#include "inspection/classes/classes_zq_codigos.h"

namespace tolv {
namespace {

// ---- ZQ_TBPROV ---------------------------------------------------------------
constexpr std::string_view kProvBase = "SELECT * FROM ZQ_TBPROV";
// The parameter carries the name of the column it is compared with, so callers set PV_CODIGO for
// text 2 and PV_DESCRI for text 3. No wildcard is added to the LIKE: the value must bring its own
// %, otherwise only the exact description matches.
constexpr SqlTexto kProvSql[] = {
    {0, {kProvBase}},
    {1, {kProvBase, " WHERE PV_CODIGO IS NULL"}},
    {2, {kProvBase, " WHERE PV_CODIGO = :PV_CODIGO"}},
    {3, {kProvBase, " WHERE PV_DESCRI LIKE :PV_DESCRI "}},
    {9, {kProvBase}},
};
constexpr ColunaExibicao kProvExibicao[] = {
    {.coluna = "PV_CODIGO", .titulo = "Código", .obrigatorio = true},
    {.coluna = "PV_DESCRI", .titulo = "Descrição", .tamanho = 100},
};
constexpr std::string_view kProvChaves[] = {"PV_CODIGO"};
// One array serves both databases, so its SQL has to stay within what both accept.
constexpr TabelaInfo kProvInfo{
    .bancos = Bancos::FBeMSSQL, .fb = kProvSql, .mssql = kProvSql, .exibicao = kProvExibicao, .chaves = kProvChaves};

// ---- ZQ_TBVIOR ---------------------------------------------------------------
constexpr std::string_view kViorBase = "SELECT * FROM ZQ_TBVIOR";
// Text 1 looks for a null OR_CODIGO, which opens the columns without rows as long as every row has
// its code.
constexpr SqlTexto kViorSql[] = {
    {0, {kViorBase}},
    {1, {kViorBase, " WHERE OR_CODIGO IS NULL"}},
    {2, {kViorBase, " WHERE OR_CODIGO = :OR_CODIGO"}},
    {3, {kViorBase, " WHERE OR_DESCRI LIKE :OR_DESCRI "}},
    {9, {kViorBase}},
};
constexpr ColunaExibicao kViorExibicao[] = {
    {.coluna = "OR_CODIGO", .titulo = "Código", .obrigatorio = true},
    {.coluna = "OR_DESCRI", .titulo = "Descrição", .tamanho = 50},
};
constexpr std::string_view kViorChaves[] = {"OR_CODIGO"};
// The origin lookup of the field handlers reads OR_CODIGO and OR_DESCRI from this same table, so a
// renamed column has to change there too.
constexpr TabelaInfo kViorInfo{
    .bancos = Bancos::FBeMSSQL, .fb = kViorSql, .mssql = kViorSql, .exibicao = kViorExibicao, .chaves = kViorChaves};

// ---- ZQ_TBVIFI ---------------------------------------------------------------
constexpr std::string_view kVifiBase = "SELECT * FROM ZQ_TBVIFI";
// These descriptions reach the purposes of an agenda entry and of a visit through joins on
// FI_CODIGO.
constexpr SqlTexto kVifiSql[] = {
    {0, {kVifiBase}},
    {1, {kVifiBase, " WHERE FI_CODIGO IS NULL"}},
    {2, {kVifiBase, " WHERE FI_CODIGO = :FI_CODIGO"}},
    {3, {kVifiBase, " WHERE FI_DESCRI LIKE :FI_DESCRI "}},
    {9, {kVifiBase}},
};
constexpr ColunaExibicao kVifiExibicao[] = {
    {.coluna = "FI_CODIGO", .titulo = "Código", .obrigatorio = true},
    {.coluna = "FI_DESCRI", .titulo = "Descrição", .tamanho = 50},
};
constexpr std::string_view kVifiChaves[] = {"FI_CODIGO"};
constexpr TabelaInfo kVifiInfo{
    .bancos = Bancos::FBeMSSQL, .fb = kVifiSql, .mssql = kVifiSql, .exibicao = kVifiExibicao, .chaves = kVifiChaves};

// ---- ZQ_TBESEA ---------------------------------------------------------------
constexpr std::string_view kEseaBase = "SELECT * FROM ZQ_TBESEA";
// There is no text 3, so this table has no search by description; the numbers keep their meaning
// and 9 is still the whole table.
constexpr SqlTexto kEseaSql[] = {
    {0, {kEseaBase}},
    {1, {kEseaBase, " WHERE EF_CODIGO IS NULL"}},
    {2, {kEseaBase, " WHERE EF_CODIGO = :EF_CODIGO"}},
    {9, {kEseaBase}},
};
constexpr ColunaExibicao kEseaExibicao[] = {
    {.coluna = "EF_CODIGO", .titulo = "Código", .obrigatorio = true},
    {.coluna = "EF_DESCRI", .titulo = "Descrição", .tamanho = 50},
};
constexpr std::string_view kEseaChaves[] = {"EF_CODIGO"};
// Joined to the establishments as EF_DESCRI through CD_ESFERA_ADMINISTRATIVA, a column whose name
// differs from the key here.
constexpr TabelaInfo kEseaInfo{
    .bancos = Bancos::FBeMSSQL, .fb = kEseaSql, .mssql = kEseaSql, .exibicao = kEseaExibicao, .chaves = kEseaChaves};

// ---- ZQ_TBESNJ ---------------------------------------------------------------
constexpr std::string_view kEsnjBase = "SELECT * FROM ZQ_TBESNJ";
// Has the same set of texts as ZQ_TBESEA, again without a search by description.
constexpr SqlTexto kEsnjSql[] = {
    {0, {kEsnjBase}},
    {1, {kEsnjBase, " WHERE NJ_CODIGO IS NULL"}},
    {2, {kEsnjBase, " WHERE NJ_CODIGO = :NJ_CODIGO"}},
    {9, {kEsnjBase}},
};
constexpr ColunaExibicao kEsnjExibicao[] = {
    {.coluna = "NJ_CODIGO", .titulo = "Código", .obrigatorio = true},
    {.coluna = "NJ_DESCRI", .titulo = "Descrição", .tamanho = 60},
};
constexpr std::string_view kEsnjChaves[] = {"NJ_CODIGO"};
// The establishment select finds these rows through CD_NATUREZA_JURIDICA and shows NJ_DESCRI.
constexpr TabelaInfo kEsnjInfo{
    .bancos = Bancos::FBeMSSQL, .fb = kEsnjSql, .mssql = kEsnjSql, .exibicao = kEsnjExibicao, .chaves = kEsnjChaves};

}  // namespace

TZq_tbprov::TZq_tbprov() : TClasseTabela(kProvInfo) {}
TZq_tbvior::TZq_tbvior() : TClasseTabela(kViorInfo) {}
TZq_tbvifi::TZq_tbvifi() : TClasseTabela(kVifiInfo) {}
TZq_tbesea::TZq_tbesea() : TClasseTabela(kEseaInfo) {}
TZq_tbesnj::TZq_tbesnj() : TClasseTabela(kEsnjInfo) {}

}  // namespace tolv
