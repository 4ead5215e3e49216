/*
 * Describes the four address tables as constant data and gives each class its own TabelaInfo
 * through the constructor. RUAS refers to the other three by code, and REGIAO to CADMUN, so their
 * base queries join in the readable names. Those joined columns are listed apart from the display
 * entries, as descriptions. The joins are LEFT JOINs, so a row with a missing or unknown code
 * still appears, with nulls for the names.
 */
#include "core/classes_endereco.h"

namespace tolv {
namespace {

// The doubled backslash is C++ escaping; the mask itself has one, before the hyphen. Five digits,
// the hyphen and three digits make nine characters, within the size of 10 given to the CEP
// columns.
constexpr std::string_view kMaskCep = "99999\\-999;1;_";

// ---- CADMUN ----
constexpr std::string_view kCadmun = "SELECT * FROM CADMUN";
// Statement 3 takes a pattern, so '35%' finds the codes that begin with 35. Statement 4 keeps
// municipalities that have at least one REGIAO row; EXISTS lists one with three districts once,
// where a join would list it three times.
constexpr SqlTexto kCadmunSql[] = {
    {0, {kCadmun}},
    {1, {kCadmun, " WHERE CD_MUNICIPIO IS NULL"}},
    {2, {kCadmun, " WHERE CD_MUNICIPIO = :CD_MUNICIPIO"}},
    {3, {kCadmun, " WHERE CD_MUNICIPIO LIKE :CD_MUNICIPIO"}},
    {4, {"SELECT * FROM CADMUN M WHERE EXISTS(SELECT * FROM REGIAO WHERE CD_MUNICIPIO = M.CD_MUNICIPIO) ORDER BY "
         "M.MUNICIPIO, M.UF"}},
    {9, {kCadmun}},
};
constexpr ColunaExibicao kCadmunExib[] = {
    {"CD_MUNICIPIO", "Cód.Município", "", true, 7},
    {"MUNICIPIO", "Município", "", false, 40},
    {"UF", "UF", "", false, 2},
    {"CEP", "CEP", kMaskCep, false, 10},
};
constexpr std::string_view kCadmunChaves[] = {"CD_MUNICIPIO"};
constexpr TabelaInfo kCadmunInfo{.fb = kCadmunSql, .exibicao = kCadmunExib, .chaves = kCadmunChaves};

// ---- REGIAO ----
constexpr std::string_view kRegiao =
    "SELECT B.*, M.MUNICIPIO, M.UF FROM REGIAO B LEFT JOIN CADMUN M ON M.CD_MUNICIPIO = B.CD_MUNICIPIO ";
// The B prefix on CD_MUNICIPIO is required, since both joined tables have that column and the bare
// name would be ambiguous.
constexpr SqlTexto kRegiaoSql[] = {
    {0, {kRegiao}},
    {1, {kRegiao, " WHERE B.CD_BAIRRO IS NULL"}},
    {2, {kRegiao, " WHERE B.CD_BAIRRO = :CD_BAIRRO"}},
    {3, {kRegiao, " WHERE B.CD_MUNICIPIO = :CD_MUNICIPIO"}},
    {4, {kRegiao, " WHERE B.DESCRICAO LIKE :DESCRICAO AND B.CD_MUNICIPIO = :CD_MUNICIPIO"}},
    {9, {kRegiao}},
};
constexpr ColunaExibicao kRegiaoExib[] = {
    {"CD_BAIRRO", "Cód.Bairro", "", true, 5},
    {"DESCRICAO", "Bairro", "", false, 60},
};
constexpr std::string_view kRegiaoChaves[] = {"CD_BAIRRO"};
constexpr std::string_view kRegiaoDescr[] = {"MUNICIPIO", "UF"};
constexpr TabelaInfo kRegiaoInfo{
    .fb = kRegiaoSql, .exibicao = kRegiaoExib, .chaves = kRegiaoChaves, .descricoes = kRegiaoDescr};

// ---- RUAS ----
constexpr std::string_view kRuas =
    "SELECT R.*, T.TIPO, B.DESCRICAO AS BAIRRO, M.MUNICIPIO, M.UF FROM RUAS R LEFT JOIN TIPOLOGR T ON T.CD_TIPOLOGR "
    "= R.CD_TIPOLOGR LEFT JOIN REGIAO B ON B.CD_BAIRRO = R.CD_BAIRRO LEFT JOIN CADMUN M ON M.CD_MUNICIPIO = "
    "R.CD_MUNICIPIO ";
// MUNICIPIO and UF follow the street's own CD_MUNICIPIO, not the one of its district, so the two
// can differ if the codes do.
constexpr SqlTexto kRuasSql[] = {
    {0, {kRuas}},
    {1, {kRuas, " WHERE R.CD_LOGRADOURO IS NULL"}},
    {2, {kRuas, " WHERE R.CD_LOGRADOURO = :CD_LOGRADOURO"}},
    {9, {kRuas}},
};
// CD_TIPOLOGR is marked required along with the key, although the query tolerates a street without
// a type.
constexpr ColunaExibicao kRuasExib[] = {
    {"CD_LOGRADOURO", "", "", true, 0},
    {"CD_TIPOLOGR", "", "", true, 0},
    {"NOME", "", "", false, 50},
    {"CD_BAIRRO", "", "", false, 5},
    {"CEP", "", kMaskCep, false, 10},
    {"NR_INI", "", "", false, 0},
    {"NR_FIM", "", "", false, 0},
    {"CD_MUNICIPIO", "", "", false, 7},
};
constexpr std::string_view kRuasChaves[] = {"CD_LOGRADOURO"};
constexpr std::string_view kRuasDescr[] = {"TIPO", "BAIRRO", "MUNICIPIO", "UF"};
constexpr TabelaInfo kRuasInfo{.fb = kRuasSql, .exibicao = kRuasExib, .chaves = kRuasChaves, .descricoes = kRuasDescr};

// ---- TIPOLOGR ----
constexpr std::string_view kTipologr = "SELECT * FROM TIPOLOGR";
constexpr SqlTexto kTipologrSql[] = {
    {0, {kTipologr}},
    {1, {kTipologr, " WHERE CD_TIPOLOGR IS NULL"}},
    {2, {kTipologr, " WHERE CD_TIPOLOGR = :CD_TIPOLOGR"}},
    {9, {kTipologr}},
};
constexpr ColunaExibicao kTipologrExib[] = {
    {"CD_TIPOLOGR", "", "", true, 0},
    {"TIPO", "", "", false, 20},
};
constexpr std::string_view kTipologrChaves[] = {"CD_TIPOLOGR"};
constexpr TabelaInfo kTipologrInfo{.fb = kTipologrSql, .exibicao = kTipologrExib, .chaves = kTipologrChaves};

}  // namespace

TCadmun::TCadmun() : TClasseTabela(kCadmunInfo) {}
TRegiao::TRegiao() : TClasseTabela(kRegiaoInfo) {}
TRuas::TRuas() : TClasseTabela(kRuasInfo) {}
TTipologr::TTipologr() : TClasseTabela(kTipologrInfo) {}

}  // namespace tolv
