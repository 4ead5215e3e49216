/*
 * Describes five tables about users as constant data: numbered SQL texts, column entries, keys and
 * columns that are read but not stored. Each table's arrays are gathered in one TabelaInfo, which
 * the class constructor hands to TClasseTabela; everything it refers to is a constant that lives
 * for the whole run. The SQL texts are built from shared pieces that are joined in order, so the
 * blanks at their ends matter. Two classes also extend SetFieldProperty, which runs the base
 * version and then puts not-null rules on their required columns through AplicaRestricoes.
 */
#include "core/classes_usuario.h"

#include "framework/data/client_dataset.h"

namespace tolv {
namespace {

//! A column entry that carries a constraint of its own.
struct Restricao {
    // Compared exactly, case included, with the lookup name given to SetFieldProperty.
    std::string_view coluna;
    std::string_view mensagem;
    std::string_view padrao;  //!< default expression; empty leaves it cleared
};

// VALUE stands for the content of the constrained field, so one text serves every column.
constexpr std::string_view kNaoNulo = "VALUE IS NOT NULL";

// Finds the entry by strLookupField but sets the rule on the field called strFieldName, so a field
// may bear another name than its table column. A column without an entry is left untouched.
void AplicaRestricoes(std::span<const Restricao> restricoes, fw::data::ClientDataSet& CDS,
                      std::string_view strFieldName, std::string_view strLookupField) {
    for (const auto& r : restricoes) {
        if (r.coluna != strLookupField) continue;
        // Looked up only after a match, so columns without a rule cost no field search.
        auto& f = CDS.FieldByName(strFieldName);
        f.SetCustomConstraint(std::string(kNaoNulo));
        f.SetConstraintErrorMessage(std::string(r.mensagem));
        // Set even when padrao is empty, which wipes any default the field had before.
        f.SetDefaultExpression(std::string(r.padrao));
        // The first match ends the search, so a second entry for the same column would have no
        // effect.
        return;
    }
}

// ---- TUsuario -----------------------------------------------------------------
constexpr std::string_view kB =
    "SELECT U.*, M.NOME AS MEDICO, PR.NM_PROF AS PROFISSIONAL, RX.DE_RX_PROF AS PROFISSIONAL_RX, PF.NOME AS PERFIL, "
    "CASE WHEN U.FLG_PERFIL = 'S' THEN U.COR_GRID ELSE PF.COR_GRID END AS COR_PERFIL, CASE WHEN U.FLG_PERFIL = 'S' "
    "THEN 'P' ELSE 'U' END AS FLG_TIPO, NULL CORAUX FROM USUARIOS U LEFT JOIN CADMEDICO M ON M.CD_MEDICO = "
    "U.CD_MEDICO LEFT JOIN EX_PROFISSIONAIS PR ON PR.CD_PROF = U.CD_PROF LEFT JOIN RX_PROFISSIONAL RX ON "
    "RX.CD_RX_PROF = U.CD_RX_PROF LEFT JOIN USUARIOS PF ON PF.CODIGO = U.CD_PERFIL ";
// Joins on the user's own CODIGO, so rights held only through a profile do not match here;
// statement 23 joins on the profile first instead. A user comes back once per matching PERMISSAO
// row.
constexpr std::string_view kJ = "INNER JOIN PERMISSAO P ON P.CODIGO = U.CODIGO ";
// Compares OPCAO with its case as stored, unlike statements 5 to 7 of kPermissaoSql, which put
// both sides in capitals.
constexpr std::string_view kO = "WHERE (P.OPCAO = :OPCAO) ";
// Starts with AND and ends without a blank: it must follow a WHERE piece that ends in a blank, and
// nothing may come after it.
constexpr std::string_view kS = "AND (U.FLG_PERFIL = 'S')";
//! J + O + L in one piece (a statement holds at most four).
constexpr std::string_view kJOL =
    "INNER JOIN PERMISSAO P ON P.CODIGO = U.CODIGO WHERE (P.OPCAO = :OPCAO) AND (U.NOME LIKE :NOME) ";

// The administration lists: the six blanks inside are part of the texts.
#define TOLV_LISTA_USUARIOS(QTD_ACOES)                                                                               \
    "SELECT U.*, M.NOME AS MEDICO, PR.NM_PROF AS PROFISSIONAL, PF.NOME AS PERFIL, CASE WHEN U.FLG_PERFIL='S' THEN "  \
    "U.COR_GRID ELSE PF.COR_GRID END AS COR_PERFIL, CASE WHEN U.FLG_PERFIL='S' THEN 'P' ELSE 'U' END AS FLG_TIPO, "  \
    "CASE WHEN ((COALESCE(U.FLG_PERFIL, 'N') = 'N') AND (U.SENHA IS NOT NULL)) THEN 'S'      WHEN (U.FLG_PERFIL = " \
    "'S') THEN 'P' ELSE 'N' END AS ATIVO, (SELECT COUNT(*) FROM USUARIO_UNIDADE WHERE CODIGO = U.CODIGO) AS "        \
    "QTD_UNIDADES, (SELECT COUNT(*) FROM PERMISSAO WHERE CODIGO = COALESCE(U.CODIGO, U.CD_PERFIL) AND MODULO = " \
    QTD_ACOES ") AS QTD_ACOES FROM USUARIOS U LEFT JOIN CADMEDICO M ON M.CD_MEDICO = U.CD_MEDICO LEFT JOIN "        \
    "EX_PROFISSIONAIS PR ON PR.CD_PROF = U.CD_PROF LEFT JOIN USUARIOS PF ON PF.CODIGO = U.CD_PERFIL "

// The number is what picks a statement, so entries keep theirs even where two texts are equal (3
// and 4, 6 and 10), and 12 is simply not used. Statement 18 finds another row with the same name:
// with CODIGO 5 bound, row 5 itself is left out. Statement 19 lowers only the column, so :NOME has
// to be bound in lower case. Statement 22 counts the rights that apply: a user 7 with CD_PERFIL 3
// gets the count of 3, and without a profile the count of 7.
constexpr SqlTexto kUsuarioSql[] = {
    {0, {kB}},
    {1, {kB, "WHERE (U.CODIGO IS NULL) "}},
    {2, {kB, "WHERE (U.CODIGO = :CODIGO) "}},
    {3, {kB, "WHERE (U.NOME LIKE :NOME) "}},
    {4, {kB, "WHERE (U.NOME LIKE :NOME) "}},
    {5, {kB, kJ, kO}},
    {6, {kB, "WHERE (U.FLG_PERFIL = 'S')"}},
    {7, {kB, kJOL}},
    {8, {"SELECT CODIGO, NOMECOMPLETO FROM USUARIOS WHERE SENHA IS NOT NULL ORDER BY NOMECOMPLETO"}},
    {9, {"SELECT * FROM USUARIOS WHERE CODIGO = 1 "}},
    {10, {kB, "WHERE (U.FLG_PERFIL = 'S')"}},
    {11, {kB, kJOL, "AND (COALESCE(U.FLG_PERFIL,'N') = 'N')"}},
    {13, {kB, "WHERE (U.NOME = :NOME) ", kS}},
    {14, {kB, "WHERE (U.NOME LIKE :NOME) ", kS}},
    {15, {kB, kJ, kO, kS}},
    {16, {kB, kJOL, "AND (U.SENHA IS NOT NULL) "}},
    {17, {kB, kJOL, kS}},
    {18, {"SELECT NOME, FLG_PERFIL FROM USUARIOS WHERE NOME = :NOME AND CODIGO <> :CODIGO "}},
    {19,
     {"SELECT CODIGO, NOME, NOMECOMPLETO, SENHA, DE_CARGO, FLG_VERIFICAR_SENHA, FOTO FROM USUARIOS WHERE LOWER(NOME) "
      "= :NOME"}},
    {20,
     {"SELECT CAST('N' AS VARCHAR(1)) AS FLG_OK, CODIGO, NOMECOMPLETO FROM USUARIOS WHERE SENHA IS NOT NULL ORDER BY "
      "NOMECOMPLETO"}},
    {21,
     {"SELECT CAST('N' AS VARCHAR(1)) AS FLG_OK, CODIGO, NOME FROM USUARIOS WHERE FLG_PERFIL = 'S' ORDER BY NOME"}},
    {22,
     {"SELECT U.CODIGO, COALESCE(U.CD_PERFIL, U.CODIGO) AS CD_PERFIL, (SELECT COUNT(*) FROM PERMISSAO WHERE (MODULO = "
      ":MODULO) AND (CODIGO = COALESCE(U.CD_PERFIL, U.CODIGO))) AS PERMISSOES FROM USUARIOS U WHERE U.CODIGO = "
      ":CODIGO "}},
    {23,
     {TOLV_LISTA_USUARIOS(":MODULO") "INNER JOIN PERMISSAO P ON P.CODIGO = COALESCE(U.CD_PERFIL, U.CODIGO) WHERE "
                                     "P.OPCAO = :OPCAO"}},
    {24, {TOLV_LISTA_USUARIOS("'MENU'") "WHERE U.CODIGO > 0 "}},
};

#undef TOLV_LISTA_USUARIOS

// Holds stored columns of USUARIOS only; names that the SQL computes go to kUsuarioDescricoes. A
// member left out of an entry keeps the default of ColunaExibicao.
constexpr ColunaExibicao kUsuarioExibicao[] = {
    {.coluna = "CODIGO", .obrigatorio = true},
    {.coluna = "NOME", .tamanho = 30},
    {.coluna = "NOMECOMPLETO", .tamanho = 60},
    {.coluna = "SENHA", .tamanho = 30},
    {.coluna = "CD_MEDICO", .tamanho = 7},
    {.coluna = "CD_PROF"},
    {.coluna = "FLG_PERFIL"},
    {.coluna = "CD_PERFIL"},
    {.coluna = "FOTO"},
    {.coluna = "CD_UNIDADE"},
    {.coluna = "COR_GRID", .tamanho = 20},
    {.coluna = "DE_CARGO", .tamanho = 50},
};

// CODIGO alone identifies a row, for users and profiles alike, since both share the table.
constexpr std::string_view kUsuarioChaves[] = {"CODIGO"};
// These are output names of kB, made by its joins, its CASE expressions or the constant NULL, so
// USUARIOS has nowhere to write them back. Renaming an alias in kB means renaming it here too.
constexpr std::string_view kUsuarioDescricoes[] = {"MEDICO",     "PROFISSIONAL", "PROFISSIONAL_RX", "PERFIL",
                                                   "COR_PERFIL", "FLG_TIPO",     "CORAUX"};

// Bancos::Qualquer goes with a single set of texts, the one in fb.
constexpr TabelaInfo kUsuarioInfo{.bancos = Bancos::Qualquer,
                                  .fb = kUsuarioSql,
                                  .exibicao = kUsuarioExibicao,
                                  .chaves = kUsuarioChaves,
                                  .descricoes = kUsuarioDescricoes};

// ---- TPermissao ---------------------------------------------------------------
constexpr std::string_view kP =
    "SELECT P.CODIGO, P.OPCAO, UPPER(P.OPCAO) AS OPCAO_UPPER, P.MODULO, P.INC, P.ALT, P.EXC FROM PERMISSAO P ";
// Matches rows of the user and of his profile: user 7 with profile 3 gets rows of 7 and of 3,
// possibly both for one action. Without a profile the subquery gives NULL, which equals nothing,
// so only his own rows remain. Inside the subquery the bare CODIGO is that of USUARIOS, outside it
// that of PERMISSAO. It begins with AND, so a WHERE must come before it.
constexpr std::string_view kDoUsuarioOuPerfil =
    "AND ((CODIGO = :CODIGO) OR (CODIGO = (SELECT CD_PERFIL FROM USUARIOS WHERE CODIGO = :CODIGO))) ";

// In statement 4 the parentheses around the OR keep it within the chosen CODIGO; without them rows
// with a null MODULO would come from everybody. Statement 6 matches only rows that also grant EXC.
// Statement 8 reads no rights: RDB$DATABASE has exactly one row, so it yields one row of nulls
// whose casts fix the column types and lengths. Statement 9 deletes and returns no rows, so it is
// to be executed, not opened.
constexpr SqlTexto kPermissaoSql[] = {
    {0, {kP}},
    {1, {kP, " WHERE P.CODIGO IS NULL "}},
    {2, {kP, " WHERE P.CODIGO = :CODIGO "}},
    {3, {kP, " WHERE P.CODIGO = :CODIGO AND P.MODULO = :MODULO "}},
    {4, {kP, " WHERE (P.CODIGO = :CODIGO) ", "AND (P.MODULO = :MODULO OR P.MODULO IS NULL) "}},
    {5, {"SELECT * FROM PERMISSAO WHERE (UPPER(OPCAO)= UPPER(:OPCAO))   ", kDoUsuarioOuPerfil}},
    {6, {"SELECT * FROM PERMISSAO WHERE (UPPER(OPCAO)= UPPER(:OPCAO)) AND (EXC='S')  ", kDoUsuarioOuPerfil}},
    {7, {"SELECT * FROM PERMISSAO WHERE (UPPER(OPCAO) = UPPER(:OPCAO)) ", kDoUsuarioOuPerfil}},
    {8,
     {"SELECT CAST(NULL AS INTEGER) AS CODIGO, CAST(NULL AS VARCHAR(1)) AS PERMISSAO, CAST(NULL AS VARCHAR(80)) AS "
      "ACAO, CAST(NULL AS VARCHAR(1)) AS INCLUIR, CAST(NULL AS VARCHAR(1)) AS ALTERAR, CAST(NULL AS VARCHAR(1)) AS "
      "EXCLUIR, CAST(NULL AS VARCHAR(80)) AS ACTION, CAST(NULL AS VARCHAR(1)) AS MANUTENCAO, CAST(NULL AS "
      "VARCHAR(80)) AS MENU FROM RDB$DATABASE "}},
    // Drops the own rows of users who have a profile.
    {9,
     {"DELETE FROM PERMISSAO P WHERE EXISTS (SELECT * FROM USUARIOS WHERE CODIGO=P.CODIGO AND CD_PERFIL IS NOT "
      "NULL)"}},
};

// The three rights may stay empty, while the columns that say whose right it is and to what are
// required.
constexpr ColunaExibicao kPermissaoExibicao[] = {
    {.coluna = "CODIGO", .titulo = "Cód.Usuário", .obrigatorio = true},
    {.coluna = "OPCAO", .titulo = "Opção", .obrigatorio = true},
    {.coluna = "MODULO", .titulo = "Módulo", .obrigatorio = true},
    {.coluna = "INC", .titulo = "Inclusão"},
    {.coluna = "ALT", .titulo = "Alteração"},
    {.coluna = "EXC", .titulo = "Exclusão"},
};

// Only CODIGO gets a default expression; for OPCAO and MODULO the empty text clears it, so the
// caller has to supply them.
constexpr Restricao kPermissaoRestricoes[] = {
    {"CODIGO", "O Código do Usuário é obrigatório!", "0"},
    {"OPCAO", "O Opção é obrigatória!", ""},
    {"MODULO", "O Módulo é obrigatório!", ""},
};

// MODULO is required but not part of the key: two rows that differ only in MODULO count as the
// same row here.
constexpr std::string_view kPermissaoChaves[] = {"CODIGO", "OPCAO"};
// Computed by UPPER in kP, so there is no such column to write.
constexpr std::string_view kPermissaoDescricoes[] = {"OPCAO_UPPER"};

// The not-null rules are not part of this description; SetFieldProperty adds them from
// kPermissaoRestricoes.
constexpr TabelaInfo kPermissaoInfo{.bancos = Bancos::Qualquer,
                                    .fb = kPermissaoSql,
                                    .exibicao = kPermissaoExibicao,
                                    .chaves = kPermissaoChaves,
                                    .descricoes = kPermissaoDescricoes};

// ---- TUsuario_Unidade ---------------------------------------------------------
constexpr std::string_view kUU =
    "SELECT UU.CODIGO, UU.CD_UNIDADE, UN.NOMEFANTASIA FROM USUARIO_UNIDADE UU LEFT JOIN CADUNI UN ON UN.CD_UNIDADE = "
    "UU.CD_UNIDADE";

// kUU ends without a blank, so each condition added to it starts with one. Statement 3 does not
// read the user's units: it lists the health units, each with PERMISSAO 'N', and counts a null
// FLG_ATIVO as active. Statement 4 returns a row only if the user is linked to that very unit.
constexpr SqlTexto kUsuUnidSql[] = {
    {0, {kUU}},
    {1, {kUU, " WHERE UU.CODIGO IS NULL"}},
    {2, {kUU, " WHERE UU.CODIGO = :CODIGO"}},
    {3,
     {"SELECT CD_UNIDADE, NOMEFANTASIA, CAST('N' AS VARCHAR(1)) AS PERMISSAO FROM CADUNI WHERE (FLG_ATIVO = 'S') OR "
      "(FLG_ATIVO IS NULL) "}},
    {4, {kUU, " WHERE UU.CODIGO = :CODIGO AND UU.CD_UNIDADE = :CD_UNIDADE"}},
};

// Only the two columns of the link itself; the unit's name is read through the join.
constexpr ColunaExibicao kUsuUnidExibicao[] = {
    {.coluna = "CODIGO", .titulo = "Cód.Usuário", .obrigatorio = true},
    {.coluna = "CD_UNIDADE", .titulo = "Cód.Unidade", .obrigatorio = true},
};

// Same pattern as kPermissaoRestricoes: a default for the user code, none for the unit.
constexpr Restricao kUsuUnidRestricoes[] = {
    {"CODIGO", "O Código do Usuário é obrigatório!", "0"},
    {"CD_UNIDADE", "O Código da Unidade é obrigatório!", ""},
};

// The key covers both stored columns that kUU reads, so changing either one turns the row into a
// different link.
constexpr std::string_view kUsuUnidChaves[] = {"CODIGO", "CD_UNIDADE"};
// Belongs to CADUNI and is null when the LEFT JOIN finds no such unit.
constexpr std::string_view kUsuUnidDescricoes[] = {"NOMEFANTASIA"};

constexpr TabelaInfo kUsuUnidInfo{.bancos = Bancos::Qualquer,
                                  .fb = kUsuUnidSql,
                                  .exibicao = kUsuUnidExibicao,
                                  .chaves = kUsuUnidChaves,
                                  .descricoes = kUsuUnidDescricoes};

// ---- TUsuario_certificado -----------------------------------------------------
constexpr std::string_view kCert = "SELECT * FROM USUARIO_CERTIFICADO";

// Statement 3 fetches just the identifiers, which spares loading CR_ARQUIVO for each certificate.
// Statement 9 reads the same as 0.
constexpr SqlTexto kCertSql[] = {
    {0, {kCert}},
    {1, {kCert, " WHERE CD_USUARIO IS NULL"}},
    {2, {kCert, " WHERE CD_USUARIO = :CD_USUARIO"}},
    {3, {"SELECT CR_ID FROM USUARIO_CERTIFICADO WHERE CD_USUARIO = :CD_USUARIO "}},
    {9, {kCert}},
};

constexpr ColunaExibicao kCertExibicao[] = {
    {.coluna = "CD_USUARIO", .obrigatorio = true},
    {.coluna = "CR_TIPO", .obrigatorio = true, .tamanho = 10},
    {.coluna = "CR_ID", .obrigatorio = true, .tamanho = 50},
    {.coluna = "CR_VENCIMENTO", .tamanho = 50},
    {.coluna = "CR_CERTIFICADORA", .tamanho = 256},
    {.coluna = "CR_SERIAL", .tamanho = 50},
    {.coluna = "CR_NOME_RAZAO", .tamanho = 256},
    {.coluna = "CR_CPF_CNPJ", .tamanho = 50},
    {.coluna = "CR_ARQUIVO"},
};

// With CD_USUARIO in the key, the same certificate can be registered for more than one user.
constexpr std::string_view kCertChaves[] = {"CR_ID", "CR_TIPO", "CD_USUARIO"};

// No descricoes are given because the texts select from one table without joins; bancos keeps its
// default.
constexpr TabelaInfo kCertInfo{.fb = kCertSql, .exibicao = kCertExibicao, .chaves = kCertChaves};

// ---- TUsuario_preferencia -----------------------------------------------------
constexpr std::string_view kPref = "SELECT * FROM USUARIO_PREFERENCIA";

// Statement 2 brings all options of one screen for one user, so both CD_USUARIO and TELA must be
// bound.
constexpr SqlTexto kPrefSql[] = {
    {0, {kPref}},
    {1, {kPref, " WHERE CD_USUARIO IS NULL"}},
    {2, {kPref, " WHERE CD_USUARIO = :CD_USUARIO AND TELA = :TELA "}},
    {9, {kPref}},
};

// VALOR alone is not required, so an option can be stored without a value.
constexpr ColunaExibicao kPrefExibicao[] = {
    {.coluna = "CD_USUARIO", .obrigatorio = true},
    {.coluna = "TELA", .obrigatorio = true, .tamanho = 30},
    {.coluna = "OPCAO", .obrigatorio = true, .tamanho = 30},
    {.coluna = "VALOR", .tamanho = 200},
};

// One row per option: saving an option again has to update its row, not add another.
constexpr std::string_view kPrefChaves[] = {"CD_USUARIO", "TELA", "OPCAO"};

constexpr TabelaInfo kPrefInfo{.fb = kPrefSql, .exibicao = kPrefExibicao, .chaves = kPrefChaves};

}  // namespace

TUsuario::TUsuario() : TClasseTabela(kUsuarioInfo) {}

TPermissao::TPermissao() : TClasseTabela(kPermissaoInfo) {}

void TPermissao::SetFieldProperty(fw::data::ClientDataSet& CDS, std::string_view strFieldName,
                                  std::string_view strLookupField) const {
    // The base goes first, so the rule set afterwards stands whatever the base did to the same
    // field.
    TClasseTabela::SetFieldProperty(CDS, strFieldName, strLookupField);
    AplicaRestricoes(kPermissaoRestricoes, CDS, strFieldName, strLookupField);
}

TUsuario_Unidade::TUsuario_Unidade() : TClasseTabela(kUsuUnidInfo) {}

void TUsuario_Unidade::SetFieldProperty(fw::data::ClientDataSet& CDS, std::string_view strFieldName,
                                        std::string_view strLookupField) const {
    // Same order as in TPermissao: base settings first, then the rules on top.
    TClasseTabela::SetFieldProperty(CDS, strFieldName, strLookupField);
    AplicaRestricoes(kUsuUnidRestricoes, CDS, strFieldName, strLookupField);
}

TUsuario_certificado::TUsuario_certificado() : TClasseTabela(kCertInfo) {}

TUsuario_preferencia::TUsuario_preferencia() : TClasseTabela(kPrefInfo) {}

}  // namespace tolv
