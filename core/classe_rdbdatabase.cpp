/*
 * Builds statements that read RDB$DATABASE, Firebird's one-row system table, or the system
 * catalogue, instead of application tables. Numbers 1 to 8, 14 and 15 are typed templates: each
 * column is a NULL cast to a type, so the result gives a dataset its column names, types and sizes
 * without real data. Their layouts come from the constant tables or are generated in a loop, and
 * the Template overloads turn them into SQL. The other numbers read the server clock or describe
 * keys and columns. Get_SQL assembles the text anew on each call.
 */
#include "core/classe_rdbdatabase.h"

#include <utility>
#include <vector>

namespace tolv {
namespace {

using Coluna = std::pair<std::string_view, std::string_view>;  // name, type

// Array order is the column order of the result. Widths belong to each layout: REQUISICAO is 11
// characters here, 10 in k2 and 12 in k8, so the layouts cannot share one definition.
constexpr Coluna k1[] = {{"REQUISICAO", "VARCHAR(11)"}, {"TIPO", "VARCHAR(1)"}, {"PACIENTE", "VARCHAR(30)"},
                         {"PRONTUARIO", "VARCHAR(12)"}, {"IDADE", "VARCHAR(3)"}, {"SEXO", "VARCHAR(1)"},
                         {"DATA", "DATE"}, {"SITUACAO", "VARCHAR(2)"}, {"QTD_EXAMES", "SMALLINT"},
                         {"EXAME", "VARCHAR(10)"}, {"RESULTADO", "VARCHAR(10)"}, {"UNIDADE", "VARCHAR(10)"}};
constexpr Coluna k2[] = {{"REQUISICAO", "VARCHAR(10)"}, {"TIPO", "VARCHAR(1)"}, {"PACIENTE", "VARCHAR(30)"},
                         {"PRONTUARIO", "VARCHAR(12)"}, {"IDADE", "VARCHAR(3)"}, {"SEXO", "VARCHAR(1)"},
                         {"QTD_EXAMES", "SMALLINT"}, {"EXAMES", "VARCHAR(100)"}, {"OK", "VARCHAR(1)"}};
constexpr Coluna k3[] = {{"AMOSTRA", "VARCHAR(11)"}, {"REQUISICAO", "VARCHAR(11)"}, {"FLG_OK", "VARCHAR(1)"},
                         {"EXAME", "VARCHAR(10)"}, {"RESULTADO", "VARCHAR(30)"}};
constexpr Coluna k4[] = {{"REQUISICAO", "VARCHAR(11)"}, {"AMOSTRA", "VARCHAR(11)"}, {"PACIENTE", "VARCHAR(70)"},
                         {"EXAME", "VARCHAR(10)"}, {"ITEM", "VARCHAR(10)"}, {"RESULTADO", "VARCHAR(30)"},
                         {"DATA", "VARCHAR(10)"}, {"GUIA", "INTEGER"}};
constexpr Coluna k5[] = {{"REQUISICAO", "VARCHAR(11)"}, {"ORDEM", "VARCHAR(2)"}, {"EXAME", "VARCHAR(15)"},
                         {"PID", "VARCHAR(10)"}, {"PACIENTE", "VARCHAR(30)"}, {"APELIDO", "VARCHAR(12)"},
                         {"IDADE", "VARCHAR(3)"}, {"SEXO", "VARCHAR(1)"}, {"PROTOCOLO", "VARCHAR(2)"},
                         {"MEDICO", "VARCHAR(30)"}, {"LEITO", "VARCHAR(10)"}, {"RESULTADO", "VARCHAR(10)"},
                         {"CD_EXAME", "INTEGER"}};
constexpr Coluna k6[] = {{"REQUISICAO", "VARCHAR(11)"}, {"PACIENTE", "VARCHAR(30)"}, {"IDADE", "VARCHAR(3)"},
                         {"SEXO", "VARCHAR(1)"}, {"SOLICITANTE", "VARCHAR(30)"}, {"LEITO", "VARCHAR(10)"},
                         {"EXAMES", "VARCHAR(100)"}, {"QTD_EXAMES", "INTEGER"}, {"OK", "VARCHAR(1)"}};
constexpr Coluna k7[] = {{"REQUISICAO", "VARCHAR(11)"}, {"EXAME", "VARCHAR(10)"}, {"RESULTADO", "VARCHAR(30)"}};
constexpr Coluna k8[] = {{"REQUISICAO", "VARCHAR(12)"}, {"TIPO", "VARCHAR(1)"}, {"PRONTUARIO", "VARCHAR(10)"},
                         {"PACIENTE", "VARCHAR(30)"}, {"GRUPO", "VARCHAR(3)"}, {"COLETA", "DATE"},
                         {"NASCIMENTO", "DATE"}, {"SEXO", "VARCHAR(1)"}, {"EXAMES", "VARCHAR(100)"},
                         {"OK", "VARCHAR(1)"}};

// The one column LINHA of type INTEGER gives "SELECT CAST(NULL AS INTEGER) AS LINHA FROM
// RDB$DATABASE ". The list must not be empty, or the statement would have no columns. Names and
// types go into the text unquoted, so they must be valid SQL as they stand.
std::string Template(std::span<const std::pair<std::string, std::string>> colunas) {
    std::string sql = "SELECT ";
    for (size_t i = 0; i < colunas.size(); ++i) {
        if (i) sql += ", ";
        sql += "CAST(NULL AS " + colunas[i].second + ") AS " + colunas[i].first;
    }
    return sql + " FROM RDB$DATABASE ";
}

// Copies the constant views into strings so that fixed and generated layouts share the builder
// above.
std::string Template(std::span<const Coluna> colunas) {
    std::vector<std::pair<std::string, std::string>> c;
    for (const auto& [n, t] : colunas) c.emplace_back(n, t);
    return Template(c);
}

//! The vaccination grid: LINHA, DOSE, TIPO and six columns for each of 20 doses.
std::string VaccinationGrid() {
    std::vector<std::pair<std::string, std::string>> c = {
        {"LINHA", "INTEGER"}, {"DOSE", "VARCHAR(10)"}, {"TIPO", "VARCHAR(40)"}};
    // Columns are grouped by dose: COL1, DAT1, LOT1, SIT1, PROF1, CRM1, then COL2 and so on. With
    // the three leading columns that makes 3 + 20 * 6 = 123.
    for (int n = 1; n <= 20; ++n) {
        const std::string s = std::to_string(n);
        c.insert(c.end(), {{"COL" + s, "VARCHAR(40)"}, {"DAT" + s, "DATE"}, {"LOT" + s, "VARCHAR(40)"},
                           {"SIT" + s, "VARCHAR(10)"}, {"PROF" + s, "VARCHAR(40)"}, {"CRM" + s, "VARCHAR(40)"}});
    }
    return Template(c);
}

// One row layout of 22 columns: POSICAO, VAC1 to VAC20 and VACINA_DOSE.
std::string VaccinesPerPosition() {
    std::vector<std::pair<std::string, std::string>> c = {{"POSICAO", "INTEGER"}};
    for (int n = 1; n <= 20; ++n) c.emplace_back("VAC" + std::to_string(n), "VARCHAR(40)");
    c.emplace_back("VACINA_DOSE", "INTEGER");
    return Template(c);
}

// Goes from the table's primary key constraint to the index behind it, whose segments are the key
// columns, so there is one row per key column. Statements 11 and 12 both need TABELA bound; for a
// table without a primary key the count is 0 and the list is empty. Firebird stores unquoted names
// in upper case, so the name must be given that way.
constexpr std::string_view kPrimaryKeyJoin =
    "FROM RDB$INDEX_SEGMENTS I INNER JOIN RDB$RELATION_CONSTRAINTS C ON C.RDB$INDEX_NAME = I.RDB$INDEX_NAME AND "
    "C.RDB$RELATION_NAME = :TABELA AND C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'";

}  // namespace

std::string TRdbdatabase::Get_SQL(std::string_view SGBD, int TipoSQL) const {
    if (SGBD != "FB") return {};
    switch (TipoSQL) {
    case 1: return Template(k1);
    case 2: return Template(k2);
    case 3: return Template(k3);
    case 4: return Template(k4);
    case 5: return Template(k5);
    case 6: return Template(k6);
    case 7: return Template(k7);
    case 8: return Template(k8);
    case 9: return "SELECT CURRENT_TIMESTAMP AS DATA FROM RDB$DATABASE ";
    case 10: return "SELECT CURRENT_DATE, CURRENT_TIME, CURRENT_TIMESTAMP FROM RDB$DATABASE ";
    case 11: return "SELECT COUNT(*) AS TOTAL " + std::string(kPrimaryKeyJoin);
    case 12: return "SELECT I.RDB$FIELD_NAME AS CAMPO " + std::string(kPrimaryKeyJoin);
    case 13:
        // A column's type is stored with its domain, reached through RDB$FIELD_SOURCE. The result
        // holds Firebird's numeric type code, not a type name, and the table is fixed in the text,
        // so nothing is bound.
        return "SELECT F.RDB$FIELD_NAME, FS.RDB$FIELD_TYPE FROM RDB$RELATION_FIELDS F LEFT JOIN RDB$FIELDS FS ON "
               "FS.RDB$FIELD_NAME = F.RDB$FIELD_SOURCE WHERE F.RDB$RELATION_NAME = 'CADSOCIAL' ORDER BY "
               "F.RDB$FIELD_NAME ";
    case 14: return VaccinationGrid();
    case 15: return VaccinesPerPosition();
    default: return {};
    }
}

}  // namespace tolv
