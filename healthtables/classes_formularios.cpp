/*
 * Supplies the SQL texts, display columns and keys for the tables behind custom forms and
 * questionnaires, calls, ticket buttons, messages, notifications and stored files. Each table's
 * constants are gathered into a TabelaInfo that the matching constructor passes to TClasseTabela;
 * no other logic lives here. A caller selects a query by number and binds the parameters named in
 * its text. The questionnaire queries are assembled from macros whose fragments depend on fixed
 * table aliases, trailing commas and open parentheses, so a fragment can only be changed together
 * with the places that use it.
 */
#include "healthtables/classes_formularios.h"

namespace tolv {
namespace {

// The unnamed namespace gives this constant internal linkage, so another source file can define
// its own kData without a clash.
constexpr std::string_view kData = "!99/99/9999;1;_";
constexpr std::string_view kHora = "!99:99;1;_";

// ---- TCampo_customizado ------------------------------------------------------------------
constexpr std::string_view kCampo = "SELECT * FROM CAMPO_CUSTOMIZADO WHERE ORIGEM = :ORIGEM ";
// The answered questions of an attendance, a stay or an evolution item.
#define CAMPO_RESPONDIDAS(JUNCAO, FLAG, VINCULO)                                                                  \
    "SELECT A.*, B.DE_QUESTIONARIO FROM CAMPO_CUSTOMIZADO A LEFT JOIN QUESTIONARIO B ON B.CD_QUESTIONARIO = "      \
    "A.CD_QUESTIONARIO INNER JOIN " JUNCAO " AND C.QTD_RESPOSTAS > 0 WHERE (B." FLAG " = 'S') AND "                  \
    "(A.CD_QUESTIONARIO IN (SELECT CD_QUESTIONARIO FROM " VINCULO ")) ORDER BY B.DE_QUESTIONARIO, "               \
    "A.CD_QUESTIONARIO, A.FLAG_ORDEM "
// Goes in right after INNER JOIN in CAMPO_RESPONDIDAS. It has to name its table C, because the
// macro goes on with "AND C.QTD_RESPOSTAS > 0". That inner join leaves out the questions of a
// questionnaire with no answers in this attendance.
#define CAMPO_FICHA                                                                                               \
    "FICHAATENDIMENTO_QUESTIONARIO C ON C.CD_QUESTIONARIO = A.CD_QUESTIONARIO AND CD_UNIDADE = :CD_UNIDADE AND "   \
    "NFICHA = :NFICHA"
// Completes "SELECT CD_QUESTIONARIO FROM" inside the IN clause, so it carries a table name and its
// own WHERE, and leaves the closing parentheses to the macro.
#define CAMPO_ESPEC "ESPECIALIDADES_QUESTIONARIO WHERE CD_ESPEC = :CD_ESPEC"
#define CAMPO_CLINICA "CLINICA_QUESTIONARIO WHERE CD_CLINICA = :CD_CLINICA"
// Both ID_INTERNACAO and ID_ITEM are needed: the first alone would take in the answers of the
// other evolution items of the same stay.
#define CAMPO_EVOLUCAO                                                                                            \
    "INTER_EVOLUCAO_QUESTIONARIO C ON C.CD_QUESTIONARIO = A.CD_QUESTIONARIO AND ID_INTERNACAO = :ID_INTERNACAO "   \
    "AND ID_ITEM = :ID_ITEM"
// Held in one constant because queries 10 and 13 use the same text; an edit here changes both.
constexpr std::string_view kCampoEvolucao = CAMPO_RESPONDIDAS(CAMPO_EVOLUCAO, "FLG_EV_CLIN", CAMPO_CLINICA);
// kCampo already contains the WHERE on ORIGEM, so the added pieces begin with AND, and even query
// 0 needs :ORIGEM bound. The queries built from CAMPO_RESPONDIDAS (5, 6, 9, 10 and 13) do not use
// that parameter. Query 2 finds a field only if its ORIGEM matches as well as its ID. Query 7 also
// leaves out rows whose FLAG_APRESENTACAO is null, since a comparison with null is not true. In
// query 12 the wildcards have to be part of the :ROTULO value. Number 9 is the query for a stay
// here, not the unfiltered list it is for several other tables.
constexpr SqlTexto kCampoSql[] = {
    {0, {kCampo}},
    {1, {kCampo, " AND ID_CAMPO IS NULL "}},
    {2, {kCampo, " AND ID_CAMPO = :ID_CAMPO "}},
    {3, {kCampo, " AND FLAG_APRESENTACAO = :FLAG_APRESENTACAO "}},
    {4, {kCampo, " AND CD_QUESTIONARIO = :CD_QUESTIONARIO "}},
    {5, {CAMPO_RESPONDIDAS(CAMPO_FICHA, "FLG_TRIAGEM", CAMPO_ESPEC)}},
    {6, {CAMPO_RESPONDIDAS(CAMPO_FICHA, "FLG_FA", CAMPO_ESPEC)}},
    {7, {kCampo, " AND CD_QUESTIONARIO = :CD_QUESTIONARIO AND FLAG_APRESENTACAO <> 'L' "}},
    {8, {kCampo, " AND FLAG_APRESENTACAO = 'B' "}},
    {9,
     {CAMPO_RESPONDIDAS("INTER_QUESTIONARIO C ON C.CD_QUESTIONARIO = A.CD_QUESTIONARIO AND ID_INTERNACAO = "
                        ":ID_INTERNACAO",
                        "FLG_INTER", CAMPO_CLINICA)}},
    {10, {kCampoEvolucao}},
    // As written the OR binds outside the origin filter: the 'E' fields of
    // every origin come too; 14 is the origin-bound form.
    {11, {kCampo, " AND (FLAG_APRESENTACAO = 'B') OR (FLAG_APRESENTACAO = 'E')"}},
    {12, {kCampo, " AND ROTULO LIKE :ROTULO AND CD_QUESTIONARIO = :CD_QUESTIONARIO "}},
    {13, {kCampoEvolucao}},
    {14, {kCampo, " AND (FLAG_APRESENTACAO = 'B' OR FLAG_APRESENTACAO = 'E')"}},
};
// CD_QUESTIONARIO and FLAG_ORDEM, which the queries filter and sort by, have no entry in this
// list.
constexpr ColunaExibicao kCampoExibicao[] = {
    {"ID_CAMPO", {}, {}, true},        {"ORIGEM", {}, {}, false, 30},    {"ROTULO", {}, {}, false, 50},
    {"FLAG_TIPO", {}, {}, false, 1},   {"FLAG_APRESENTACAO", {}, {}, false, 1},
    {"CAMPO", {}, {}, false, 50},      {"TAMANHO"},
    {"VALOR1", {}, {}, false, 50},     {"VALOR2", {}, {}, false, 50},    {"VALOR3", {}, {}, false, 50},
    {"VALOR4", {}, {}, false, 50},     {"VALOR5", {}, {}, false, 50},    {"VALOR6", {}, {}, false, 50},
    {"VALOR7", {}, {}, false, 50},     {"VALOR8", {}, {}, false, 50},
};
constexpr std::string_view kCampoChaves[] = {"ID_CAMPO"};
constexpr TabelaInfo kCampoInfo{.fb = kCampoSql, .exibicao = kCampoExibicao, .chaves = kCampoChaves};

// ---- TDesenho_campo_customizado ----------------------------------------------------------------
constexpr std::string_view kDesenho = "SELECT * FROM DESENHO_CAMPO_CUSTOMIZADO";
// Fields without a TAB_ORDER sort as 999, after those with a lower number, and ties are settled by
// CAMPO. Orders 2, null and 1 thus come out as 1, 2, null; a field numbered 1000 would come after
// the null one. Queries 4 and 6 pick the same rows, but only 4 puts them in order.
constexpr SqlTexto kDesenhoSql[] = {
    {0, {kDesenho}},
    {1, {kDesenho, " WHERE ORIGEM IS NULL "}},
    {2, {kDesenho, " WHERE ORIGEM = :ORIGEM AND CAMPO = :CAMPO "}},
    {3, {kDesenho, " WHERE ORIGEM = :ORIGEM ORDER BY COALESCE(TAB_ORDER, 999), CAMPO"}},
    {4, {kDesenho, " WHERE ORIGEM = :ORIGEM AND CD_QUESTIONARIO = :CD_QUESTIONARIO ORDER BY COALESCE(TAB_ORDER, 999), "
                   "CAMPO"}},
    {5, {kDesenho, " WHERE ORIGEM = :ORIGEM AND CAMPO = :CAMPO AND CD_QUESTIONARIO = :CD_QUESTIONARIO "}},
    {6, {kDesenho, " WHERE ORIGEM = :ORIGEM AND CD_QUESTIONARIO = :CD_QUESTIONARIO "}},
    {7, {kDesenho, " WHERE CD_QUESTIONARIO = :CD_QUESTIONARIO "}},
    {9, {kDesenho}},
};
// TAB_ORDER uses named members so that it can set mantem_obrigatorio without filling in the ones
// between; those keep their defaults.
constexpr ColunaExibicao kDesenhoExibicao[] = {
    {"ORIGEM", {}, {}, true, 30},
    {"CAMPO", {}, {}, true, 30},
    {"PROPRIEDADES"},
    {.coluna = "TAB_ORDER", .mantem_obrigatorio = true},
};
constexpr std::string_view kDesenhoChaves[] = {"CAMPO", "ORIGEM"};
constexpr TabelaInfo kDesenhoInfo{.fb = kDesenhoSql, .exibicao = kDesenhoExibicao, .chaves = kDesenhoChaves};

// ---- TQuestionario --------------------------------------------------------------------------------
constexpr std::string_view kQuestionario = "SELECT * FROM QUESTIONARIO";
// Counts the rows of TABELA linked to the current questionnaire and gives 0, not null, when there
// are none. The outer query must name QUESTIONARIO as A. Separate subqueries keep the counts
// independent: joining 3 specialties and 10 questions directly would make 30 rows to count.
#define QUEST_CONTAGEM(TABELA)                                                                                   \
    "(SELECT COUNT(*) FROM " TABELA " WHERE CD_QUESTIONARIO = A.CD_QUESTIONARIO)"
#define QUEST_QUESTOES QUEST_CONTAGEM("CAMPO_CUSTOMIZADO") " AS QTD_QUESTOES"
// A specialty's questionnaires of one kind with the attendance's answer count.
#define QUEST_FICHA(COLUNAS, FLAG)                                                                               \
    "SELECT " COLUNAS " COALESCE(B.QTD_RESPOSTAS,0) AS QT_RESPOSTAS FROM QUESTIONARIO A LEFT JOIN "               \
    "FICHAATENDIMENTO_QUESTIONARIO B ON B.CD_QUESTIONARIO = A.CD_QUESTIONARIO AND CD_UNIDADE = :CD_UNIDADE AND "   \
    "NFICHA = :NFICHA WHERE (A." FLAG " = 'S') AND (A.CD_QUESTIONARIO IN (SELECT CD_QUESTIONARIO FROM "            \
    "ESPECIALIDADES_QUESTIONARIO WHERE CD_ESPEC = :CD_ESPEC" 
// Unlike QUEST_FICHA, which ends with two parentheses still open so that QUEST_SEXO_IDADE can be
// placed inside the subquery, this macro closes its own. A caller of QUEST_FICHA therefore has to
// add "))" and a caller of this one must not. In both, COLUNAS has to end with a comma, because
// the answer count follows it.
#define QUEST_INTER(COLUNAS)                                                                                     \
    "SELECT " COLUNAS " COALESCE(B.QTD_RESPOSTAS,0) AS QT_RESPOSTAS FROM QUESTIONARIO A LEFT JOIN "               \
    "INTER_QUESTIONARIO B ON B.CD_QUESTIONARIO = A.CD_QUESTIONARIO AND ID_INTERNACAO = :ID_INTERNACAO WHERE "      \
    "(A.FLG_INTER = 'S') AND (A.CD_QUESTIONARIO IN (SELECT CD_QUESTIONARIO FROM CLINICA_QUESTIONARIO WHERE "      \
    "CD_CLINICA = :CD_CLINICA))"
// The tests on stay and item stand in the ON clause, so a questionnaire of the clinic that has not
// been answered yet still appears, with QT_RESPOSTAS 0. In the WHERE clause they would remove it.
// Queries 8 and 12 both use this text.
#define QUEST_EVOLUCAO                                                                                           \
    "SELECT A.CD_QUESTIONARIO, A.DE_QUESTIONARIO, COALESCE(B.QTD_RESPOSTAS,0) AS QT_RESPOSTAS FROM QUESTIONARIO A " \
    "LEFT JOIN INTER_EVOLUCAO_QUESTIONARIO B ON B.CD_QUESTIONARIO = A.CD_QUESTIONARIO AND B.ID_INTERNACAO = "      \
    ":ID_INTERNACAO AND B.ID_ITEM = :ID_ITEM WHERE (A.FLG_EV_CLIN = 'S') AND (A.CD_QUESTIONARIO IN (SELECT "        \
    "CD_QUESTIONARIO FROM CLINICA_QUESTIONARIO WHERE CD_CLINICA = :CD_CLINICA))"
// The scale half of the combined lists of an attendance.
#define QUEST_ESCALA_FICHA(LAYOUT, FLAG)                                                                         \
    " UNION SELECT CAST('E' AS CHAR(1)) AS TIPO, A.CD_ESCALA AS CD_QUESTIONARIO, A.DE_ESCALA AS DE_QUESTIONARIO, " \
    LAYOUT ", COALESCE(B.NFICHA, 0) AS QT_RESPOSTAS FROM ESCALA A LEFT JOIN FICHAATENDIMENTO_ESCALA B ON "         \
    "B.CD_ESCALA = A.CD_ESCALA AND CD_UNIDADE = :CD_UNIDADE AND NFICHA = :NFICHA WHERE (A." FLAG " = 'S') AND "    \
    "(A.CD_ESCALA IN (SELECT CD_ESCALA FROM ESPECIALIDADES_ESCALA WHERE CD_ESPEC = :CD_ESPEC"
// A link applies to the patient's sex ('A' or none: both) and to his age
// between the link's bounds (none: every age).
#define QUEST_SEXO_IDADE                                                                                         \
    " AND (SEXO = 'A' OR SEXO IS NULL OR SEXO = :SEXO) AND (:IDADE BETWEEN COALESCE(IDADE_DE, 0) AND "            \
    "COALESCE(IDADE_ATE, 999))"
// First half of the combined lists: 'Q' marks a questionnaire and 'E', in the other half, a scale.
// UNION matches columns by position, so both halves must keep the order TIPO, code, description,
// LAYOUT, QT_RESPOSTAS. TIPO is also what tells a questionnaire from a scale with the same code.
#define QUEST_TIPO_Q "CAST('Q' AS CHAR(1)) AS TIPO, A.CD_QUESTIONARIO, A.DE_QUESTIONARIO, A.LAYOUT,"
// Ends without a comma, unlike QUEST_TIPO_Q, because FROM follows directly in queries 10 and 11.
#define QUEST_COLUNAS_10 "A.*, " QUEST_CONTAGEM("ESPECIALIDADES_QUESTIONARIO") " AS QTD_ESPECIALIDADES, " QUEST_QUESTOES
// Counterpart for queries 13 and 14, counting the linked clinics in place of the specialties.
#define QUEST_COLUNAS_13 "A.*, " QUEST_CONTAGEM("CLINICA_QUESTIONARIO") " AS QTD_CLINICAS, " QUEST_QUESTOES

// In the combined lists 16 to 19, QT_RESPOSTAS of a scale is not a count but the attendance or
// stay number, or 0 without an entry: attendance 5120 gives 5120. Only the test for 0 means the
// same in both halves. Queries 16 and 18 also need :SEXO and :IDADE. A link with no sex, IDADE_DE
// 12 and no IDADE_ATE covers 12 to 999, so it applies to a woman of 30. A null :IDADE matches no
// link, since BETWEEN is then not true. Query 19 is 18 without this filter and gives the scales a
// null LAYOUT to keep the column count equal.
constexpr SqlTexto kQuestionarioSql[] = {
    {0, {kQuestionario}},
    {1, {kQuestionario, " WHERE CD_QUESTIONARIO IS NULL"}},
    {2, {kQuestionario, " WHERE CD_QUESTIONARIO = :CD_QUESTIONARIO"}},
    {3,
     {"SELECT A.CD_QUESTIONARIO, A.DE_QUESTIONARIO, " QUEST_CONTAGEM("ESPECIALIDADES_QUESTIONARIO")
      " AS QTD_ESPECIALIDADES, " QUEST_QUESTOES " FROM QUESTIONARIO A WHERE A.FLG_MODULO = 'A'"}},
    {4, {QUEST_FICHA("A.CD_QUESTIONARIO, A.DE_QUESTIONARIO, A.LAYOUT,", "FLG_TRIAGEM") "))"}},
    {5, {QUEST_FICHA("A.CD_QUESTIONARIO, A.DE_QUESTIONARIO, A.LAYOUT,", "FLG_FA") "))"}},
    {6, {QUEST_INTER("A.CD_QUESTIONARIO, A.DE_QUESTIONARIO,")}},
    {7,
     {"SELECT A.CD_QUESTIONARIO, A.DE_QUESTIONARIO, A.FLG_INTER, " QUEST_CONTAGEM("CLINICA_QUESTIONARIO")
      " AS QTD_CLINICAS, " QUEST_QUESTOES " FROM QUESTIONARIO A WHERE A.FLG_MODULO = 'H'"}},
    {8, {QUEST_EVOLUCAO}},
    {9, {kQuestionario}},
    {10,
     {"SELECT " QUEST_COLUNAS_10 " FROM QUESTIONARIO A WHERE A.FLG_MODULO = 'A' AND CD_QUESTIONARIO = "
      ":CD_QUESTIONARIO "}},
    {11,
     {"SELECT " QUEST_COLUNAS_10 " FROM QUESTIONARIO A WHERE A.FLG_MODULO = 'H' AND DE_QUESTIONARIO LIKE "
      ":DE_QUESTIONARIO "}},
    {12, {QUEST_EVOLUCAO}},
    {13,
     {"SELECT " QUEST_COLUNAS_13 " FROM QUESTIONARIO A WHERE A.FLG_MODULO = 'H' AND DE_QUESTIONARIO LIKE "
      ":DE_QUESTIONARIO "}},
    {14,
     {"SELECT " QUEST_COLUNAS_13 " FROM QUESTIONARIO A WHERE A.FLG_MODULO = 'H' AND CD_QUESTIONARIO = "
      ":CD_QUESTIONARIO "}},
    {15, {QUEST_FICHA("A.CD_QUESTIONARIO, A.DE_QUESTIONARIO, A.LAYOUT,", "FLG_SAMU") "))"}},
    {16,
     {QUEST_FICHA(QUEST_TIPO_Q, "FLG_TRIAGEM") QUEST_SEXO_IDADE "))" QUEST_ESCALA_FICHA("A.LAYOUT", "FLG_TRIAGEM")
          QUEST_SEXO_IDADE ")) "}},
    {17,
     {QUEST_INTER(QUEST_TIPO_Q)
      " UNION SELECT CAST('E' AS CHAR(1)) AS TIPO, A.CD_ESCALA AS CD_QUESTIONARIO, A.DE_ESCALA AS DE_QUESTIONARIO, "
      "A.LAYOUT, COALESCE(B.ID_INTERNACAO, 0) AS QT_RESPOSTAS FROM ESCALA A LEFT JOIN INTER_ESCALA B ON B.CD_ESCALA "
      "= A.CD_ESCALA AND ID_INTERNACAO = :ID_INTERNACAO WHERE (A.FLG_INTER = 'S') AND (A.CD_ESCALA IN (SELECT "
      "CD_ESCALA FROM CLINICA_ESCALA WHERE CD_CLINICA = :CD_CLINICA)) "}},
    {18,
     {QUEST_FICHA(QUEST_TIPO_Q, "FLG_FA") QUEST_SEXO_IDADE "))" QUEST_ESCALA_FICHA("A.LAYOUT", "FLG_CONSULTA")
          QUEST_SEXO_IDADE ")) "}},
    {19,
     {QUEST_FICHA(QUEST_TIPO_Q, "FLG_FA") "))" QUEST_ESCALA_FICHA("CAST(NULL AS VARCHAR(20)) AS LAYOUT",
                                                                  "FLG_CONSULTA") ")) "}},
};
// The computed columns, such as TIPO, QT_RESPOSTAS and the QTD_ counts, have no entry here.
constexpr ColunaExibicao kQuestionarioExibicao[] = {
    {"CD_QUESTIONARIO", {}, {}, true}, {"DE_QUESTIONARIO", {}, {}, false, 50}, {"FLG_FA", {}, {}, false, 1},
    {"FLG_INTER", {}, {}, false, 1},   {"FLG_PAC", {}, {}, false, 1},
};
constexpr std::string_view kQuestionarioChaves[] = {"CD_QUESTIONARIO"};
constexpr TabelaInfo kQuestionarioInfo{
    .fb = kQuestionarioSql, .exibicao = kQuestionarioExibicao, .chaves = kQuestionarioChaves};

// ---- TChamadas ------------------------------------------------------------------------------------
constexpr std::string_view kChamadas = "SELECT * FROM CHAMADAS";
// Query 3 is the lookup by key. Query 2 goes by unit and NFICHA instead, so it may return several
// calls of one attendance. Query 5 takes from the rows of query 4 those already marked with
// FLG_MOSTROU 'S'.
constexpr SqlTexto kChamadasSql[] = {
    {0, {kChamadas}},
    {1, {kChamadas, " WHERE CD_CHAMADA IS NULL"}},
    {2, {kChamadas, " WHERE CD_UNIDADE = :CD_UNIDADE AND NFICHA = :NFICHA"}},
    {3, {kChamadas, " WHERE CD_CHAMADA = :CD_CHAMADA"}},
    {4, {kChamadas, " WHERE FLG_ORIGEM = :FLG_ORIGEM "}},
    {5, {kChamadas, " WHERE FLG_ORIGEM = :FLG_ORIGEM AND FLG_MOSTROU = 'S'"}},
    {9, {kChamadas}},
};
// Date and time are separate columns, each with its own mask. NFICHA carries the caption "Texto",
// so the label on display differs from the column name.
constexpr ColunaExibicao kChamadasExibicao[] = {
    {"CD_CHAMADA", "Código", {}, true},
    {"CD_UNIDADE", "Unidade"},
    {"NFICHA", "Texto"},
    {"DT_CHAMADA", "DT_CHAMADA", kData},
    {"HR_CHAMADA", "HR_CHAMADA", kHora, true},
    {"SENHA", "SENHA"},
    {"FLG_ORIGEM", "FLG_ORIGEM", {}, false, 1},
    {"FLG_MOSTROU", "FLG_MOSTROU", {}, false, 1},
};
constexpr std::string_view kChamadasChaves[] = {"CD_CHAMADA"};
constexpr TabelaInfo kChamadasInfo{.fb = kChamadasSql, .exibicao = kChamadasExibicao, .chaves = kChamadasChaves};

// ---- TSenhas_totem ---------------------------------------------------------------------------------
constexpr std::string_view kSenhas = "SELECT * FROM SENHAS_TOTEM";
// Query 2 filters by CD_GERADOR, just one of the three key columns, and so returns the whole set
// of buttons of a generator. None of these texts has an ORDER BY; a caller that needs the buttons
// by CD_ORDEM has to sort them.
constexpr SqlTexto kSenhasSql[] = {
    {0, {kSenhas}},
    {1, {kSenhas, " WHERE CD_GERADOR IS NULL"}},
    {2, {kSenhas, " WHERE CD_GERADOR = :CD_GERADOR"}},
    {9, {kSenhas}},
};
constexpr ColunaExibicao kSenhasExibicao[] = {
    {"CD_GERADOR", {}, {}, true, 20},  {"CD_ORDEM", {}, {}, true},       {"DE_BOTAO", {}, {}, true, 50},
    {"FG_PREFERENCIAL", {}, {}, true}, {"SG_PREFIXO", {}, {}, true, 3},  {"CR_BOTAO", {}, {}, false, 20},
    {"TM_BOTAO_FONTE"},                {"DE_HTML", {}, {}, false, 1000},
};
// CD_ORDEM identifies a button only together with its generator and prefix: the same order number
// can occur under two generators.
constexpr std::string_view kSenhasChaves[] = {"SG_PREFIXO", "CD_ORDEM", "CD_GERADOR"};
constexpr TabelaInfo kSenhasInfo{.fb = kSenhasSql, .exibicao = kSenhasExibicao, .chaves = kSenhasChaves};

// ---- TRecado -----------------------------------------------------------------------------------------
constexpr std::string_view kRecado =
    "SELECT R.*, U1.NOMECOMPLETO AS USUARIO_ORIGEM, U2.NOMECOMPLETO AS USUARIO_DESTINO FROM RECADO R LEFT JOIN "
    "USUARIOS U1 ON U1.CODIGO = R.CD_USUARIO_ORIGEM LEFT JOIN USUARIOS U2 ON U2.CODIGO = R.CD_USUARIO_DESTINO ";
// Newest first. The date must come before the time because they are separate columns: a message of
// the 2nd at 08:00 precedes one of the 1st at 23:00. The text starts without a space, so the piece
// before it has to end with one.
constexpr std::string_view kRecadoOrdem = "ORDER BY R.DATA DESC, R.HORA DESC";
// Sender and recipient have separate deletion flags, so a message removed by one still shows in
// the other's list. The test <> 'S' also drops rows where the flag is null, so a new message needs
// a value such as 'N' to be listed. Query 6 counts with the same conditions as the unread list in
// query 3; change them together, or the number and the list will disagree. The parameters
// :USUARIO_ORIGEM and :USUARIO_DESTINO take user codes, although the result columns of the same
// names hold full names.
constexpr SqlTexto kRecadoSql[] = {
    {0, {kRecado}},
    {1, {kRecado, " WHERE R.ID_RECADO IS NULL"}},
    {2, {kRecado, " WHERE R.ID_RECADO = :ID_RECADO"}},
    {3,
     {kRecado, " WHERE R.CD_USUARIO_DESTINO = :USUARIO_DESTINO ", "AND R.FLG_LIDO = 'N' ",
      "AND R.FLG_EXCLUIDO_DESTINO <> 'S' ", kRecadoOrdem}},
    {4, {kRecado, " WHERE R.CD_USUARIO_DESTINO = :USUARIO_DESTINO ", "AND R.FLG_EXCLUIDO_DESTINO <> 'S' ", kRecadoOrdem}},
    {5, {kRecado, " WHERE R.CD_USUARIO_ORIGEM = :USUARIO_ORIGEM ", "AND R.FLG_EXCLUIDO_ORIGEM <> 'S' ", kRecadoOrdem}},
    {6,
     {"SELECT COUNT(*) FROM RECADO WHERE CD_USUARIO_DESTINO = :USUARIO_DESTINO AND FLG_LIDO = 'N' AND "
      "FLG_EXCLUIDO_DESTINO <> 'S' "}},
    {9, {kRecado}},
};
constexpr ColunaExibicao kRecadoExibicao[] = {
    {"ID_RECADO", {}, {}, true},
    {"CD_USUARIO_ORIGEM"},
    {"CD_USUARIO_DESTINO"},
    {"DATA", {}, kData},
    {"HORA", {}, kHora},
    {"MENSAGEM"},
    {"FLG_LIDO", {}, {}, false, 1},
    {"DATA_LEITURA", {}, kData},
    {"HORA_LEITURA", {}, kHora},
    {"FLG_EXCLUIDO_ORIGEM", {}, {}, false, 1},
    {"FLG_EXCLUIDO_DESTINO", {}, {}, false, 1},
};
constexpr std::string_view kRecadoChaves[] = {"ID_RECADO"};
// Aliases of NOMECOMPLETO from the two joins to USUARIOS. A name is null when the user code finds
// no row, but the message itself is still returned.
constexpr std::string_view kRecadoDescricoes[] = {"USUARIO_ORIGEM", "USUARIO_DESTINO"};
constexpr TabelaInfo kRecadoInfo{
    .fb = kRecadoSql, .exibicao = kRecadoExibicao, .chaves = kRecadoChaves, .descricoes = kRecadoDescricoes};

// ---- TNotificacao --------------------------------------------------------------------------------------
constexpr std::string_view kNotificacao = "SELECT * FROM NOTIFICACAO";
// Query 1 yields the columns without rows, provided no notification is stored with a null code.
constexpr SqlTexto kNotificacaoSql[] = {
    {0, {kNotificacao}},
    {1, {kNotificacao, " WHERE CD_NOTIFICACAO IS NULL"}},
    {2, {kNotificacao, " WHERE CD_NOTIFICACAO = :CD_NOTIFICACAO"}},
    {9, {kNotificacao}},
};
// Sending and return each have a date and a time column, so the two masks are used in pairs.
constexpr ColunaExibicao kNotificacaoExibicao[] = {
    {"CD_NOTIFICACAO", {}, {}, true},
    {"FLG_TIPO_ENVIO"},
    {"DE_NOTIFICACAO", {}, {}, false, 256},
    {"DE_PARAMETRO", {}, {}, false, 20},
    {"FLG_ORIGEM", {}, {}, false, 2},
    {"DT_ENVIO", {}, kData},
    {"HR_ENVIO", {}, kHora},
    {"DT_RETORNO", {}, kData},
    {"HR_RETORNO", {}, kHora},
    {"DE_RETORNO", {}, {}, false, 50},
};
constexpr std::string_view kNotificacaoChaves[] = {"CD_NOTIFICACAO"};
constexpr TabelaInfo kNotificacaoInfo{
    .fb = kNotificacaoSql, .exibicao = kNotificacaoExibicao, .chaves = kNotificacaoChaves};

// ---- TArquivos_android ------------------------------------------------------------------------------------
constexpr std::string_view kAndroid = "SELECT * FROM ARQUIVOS_ANDROID";
// Each of these texts selects every column, so even a lookup by ID reads BANCO_VAZIO and
// BANCO_PRONTO along with it.
constexpr SqlTexto kAndroidSql[] = {
    {0, {kAndroid}},
    {1, {kAndroid, " WHERE ID IS NULL"}},
    {2, {kAndroid, " WHERE ID = :ID"}},
    {9, {kAndroid}},
};
constexpr ColunaExibicao kAndroidExibicao[] = {{"ID", {}, {}, true}, {"BANCO_VAZIO"}, {"BANCO_PRONTO"}};
constexpr std::string_view kAndroidChaves[] = {"ID"};
constexpr TabelaInfo kAndroidInfo{.fb = kAndroidSql, .exibicao = kAndroidExibicao, .chaves = kAndroidChaves};

// ---- TEncaminhamento_pdf -------------------------------------------------------------------------------------
constexpr std::string_view kEncPdf = "SELECT * FROM ENCAMINHAMENTO_PDF ";
// Query 1 compares with -1 instead of null, so it stays empty only while no guide has that number.
// Query 3 returns the file once its date is at least one day old or a certificate is present: on
// the 10th, an uncertified file dated the 9th comes, one dated the 10th does not, and a certified
// one dated the 10th does. A null DATA therefore needs the certificate. Query 4 leaves out the
// unit and can return rows of several units for the same guide number. Query 5 looks up by
// protocol without the date condition.
constexpr SqlTexto kEncPdfSql[] = {
    {0, {kEncPdf}},
    {1, {kEncPdf, " WHERE ID_GUIA_ENCA = -1 "}},
    {2, {kEncPdf, " WHERE (ID_GUIA_ENCA = :ID_GUIA_ENCA) AND (CD_UNIDADE = :CD_UNIDADE) "}},
    {3,
     {"SELECT PDF_ARQUIVO, PDF_CERTIFICADO FROM ENCAMINHAMENTO_PDF WHERE (ID_GUIA_ENCA = :ID_GUIA_ENCA) AND "
      "(CD_UNIDADE = :CD_UNIDADE) AND ((DATA <= CURRENT_DATE - 1) OR (PDF_CERTIFICADO IS NOT NULL)) "}},
    {4, {kEncPdf, " WHERE (ID_GUIA_ENCA = :ID_GUIA_ENCA) "}},
    {5, {"SELECT PDF_ARQUIVO, PDF_CERTIFICADO FROM ENCAMINHAMENTO_PDF WHERE (CD_PROTOCOLO = :CD_PROTOCOLO) "}},
    {9, {kEncPdf}},
};
// CD_PROTOCOLO and PDF_CERTIFICADO are left unflagged, and query 3 indeed allows for rows that
// have no certificate yet.
constexpr ColunaExibicao kEncPdfExibicao[] = {
    {"ID_GUIA_ENCA", {}, {}, true},       {"CD_UNIDADE", {}, {}, true},  {"CD_USUARIO", {}, {}, true},
    {"DATA", {}, kData, true},            {"CD_PROTOCOLO", {}, {}, false, 100},
    {"PDF_ARQUIVO"},                      {"PDF_CERTIFICADO", {}, {}, false, 50},
};
constexpr std::string_view kEncPdfChaves[] = {"ID_GUIA_ENCA"};
constexpr TabelaInfo kEncPdfInfo{.fb = kEncPdfSql, .exibicao = kEncPdfExibicao, .chaves = kEncPdfChaves};

}  // namespace

// Each constructor must pass the info object of its own table; they share one type, so the
// compiler would accept a mix-up and the class would then query another table.
TCampo_customizado::TCampo_customizado() : TClasseTabela(kCampoInfo) {}
TDesenho_campo_customizado::TDesenho_campo_customizado() : TClasseTabela(kDesenhoInfo) {}
TQuestionario::TQuestionario() : TClasseTabela(kQuestionarioInfo) {}
TChamadas::TChamadas() : TClasseTabela(kChamadasInfo) {}
TSenhas_totem::TSenhas_totem() : TClasseTabela(kSenhasInfo) {}
TRecado::TRecado() : TClasseTabela(kRecadoInfo) {}
TNotificacao::TNotificacao() : TClasseTabela(kNotificacaoInfo) {}
TArquivos_android::TArquivos_android() : TClasseTabela(kAndroidInfo) {}
TEncaminhamento_pdf::TEncaminhamento_pdf() : TClasseTabela(kEncPdfInfo) {}

}  // namespace tolv
