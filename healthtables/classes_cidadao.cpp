/*
 * Describes seven tables around the citizen as constant data: numbered SQL statements, display
 * rules per column, key columns and the columns that joins add. Long statements are put together
 * from shared text pieces, so one change to a piece reaches the statements that list it. Each
 * table's arrays are gathered in a TabelaInfo, which the class constructor hands to TClasseTabela;
 * callers then ask for a statement by its number. The numbers are therefore a contract with the
 * callers and must keep their meaning. TFotos alone adds code of its own, to apply its display
 * rules to a whole dataset.
 */
#include "healthtables/classes_cidadao.h"

#include "framework/data/client_dataset.h"
#include "framework/util/text.h"

namespace tolv {
namespace {

// Edit masks in three parts split by semicolons: the pattern, 1 to keep the literal characters in
// the value, and the character shown for a blank. A date therefore holds its slashes.
constexpr std::string_view kData = "!99/99/9999;1;_";
// Filled in, the pattern is 14 characters long, as (11)91234-5678 shows, which is the size given
// to the FONE and CELULAR columns. The doubled backslash is C++ writing for the single one the
// mask needs.
constexpr std::string_view kFone = "!\\(99\\)#9999-9999;1;_";
constexpr std::string_view kCep = "99999\\-999;1;_";

// ---- TCadsocial ---------------------------------------------------------------
// The family-health unit of a citizen: the first unit whose area holds him.
#define TOLV_UNIDADE_PSF(T)                                                                                       \
    "(SELECT FIRST 1 B.NOMEFANTASIA FROM CADUNI_PSF A LEFT JOIN CADUNI B ON B.CD_UNIDADE = A.CD_UNIDADE WHERE " \
    "A.SEGMENTO = " T ".SEGMENTO AND A.AREA = " T ".AREA) AS UNIDADE_PSF"
// Whole years from a division of days: 6575 days / 365.25 is 18.001 and gives 18, while 365 days
// still give 0. The cast to DATE drops a time of day, and a null birth date gives a null age. T
// must be a string literal, because it is joined to the text at compile time.
#define TOLV_IDADE(T) "TRUNC(((CURRENT_DATE - CAST(" T ".DATANASCIMENTO AS DATE))/365.25),0) AS IDADE"

// The left joins of the base statement, every one on a code of P.
constexpr std::string_view kCadsocialJuncoes =
    "FROM CADSOCIAL P LEFT JOIN CADMUN M ON M.CD_MUNICIPIO = P.CD_MUNICIPIO LEFT JOIN CONVENIOS C ON "
    "C.CD_CONVENIO = P.CD_CONVENIO LEFT JOIN NACIONALIDADE N ON N.CD_NACIONALIDADE = P.CD_NACIONALIDADE LEFT JOIN "
    "RACA R ON R.CD_RACA = P.CD_RACA LEFT JOIN REGIAO B ON B.CD_BAIRRO = P.CD_BAIRRO LEFT JOIN CADMUN NT ON "
    "NT.CD_MUNICIPIO = P.MUNNASCTO LEFT JOIN TU_CBO CP ON CP.CD_CBO = P.CD_CBO_PROFISSAO LEFT JOIN COMUNIDADE_TRAD "
    "CT ON CT.CD_COMUNIT = P.ESUS_CD_COMUNIT LEFT JOIN PLANOS PL ON PL.CD_CONVENIO = P.CD_CONVENIO AND PL.CD_PLANO "
    "= P.CD_PLANO LEFT JOIN TIPOIDENTIDADE T ON T.CD_TIPOIDENT = P.CD_TIPOIDENT LEFT JOIN TIPOESCOLARIDADE TE ON "
    "TE.CD_TIPOESC = P.ESCOLARIDADE LEFT JOIN USUARIOS U ON U.CODIGO = P.USUARIO_ALTEROU LEFT JOIN CADUNI US ON "
    "US.CD_UNIDADE = P.CD_UNIDADE_ORIGEM LEFT JOIN ETNIAS_INDIGENAS ET ON ET.CD_ETNIA = P.CD_ETNIA ";

// The aliases M, C, N and the rest are defined in kCadsocialJuncoes, so the two pieces belong
// together. CADMUN is joined twice, as M for the home and as NT for the birthplace, hence the
// separate names MUNICIPIO and NATURALIDADE. The typed null gives the dataset a text column
// NOME_UNIFICOU for which this statement has no source.
constexpr std::string_view kCadsocialColunas =
    "SELECT P.*, M.MUNICIPIO, M.UF, C.NOME AS CONVENIO, C.CD_TAB_PROF AS CD_TABELA, C.FLG_EXIGE_PLANO_PAC, "
    "C.FLG_EXIGE_CARTEIRA_PAC, C.FLG_EXIGE_VALIDADE_PAC, C.FLG_EXIGE_ADM_PAC, N.DESCRICAO AS NACIONALIDADE, N.PAIS, "
    "R.RACA, B.DESCRICAO AS BAIRRO, NT.MUNICIPIO AS NATURALIDADE, NT.UF AS NATURALIDADE_UF, CP.DE_CBO, "
    "CT.DE_COMUNIT, PL.DE_PLANO, T.TIPO AS ORGAORG, TE.DE_TIPOESC, U.NOME AS USUARIO, US.NOMEFANTASIA, "
    "ET.DE_ETNIA, CAST(NULL AS VARCHAR(100)) AS NOME_UNIFICOU, " TOLV_UNIDADE_PSF("P") " ";

// The register print of statements 10 and 20: the flags as S/N texts.
constexpr std::string_view kSimNao =
    "CASE WHEN P.DIABETICO = 'T' THEN 'S' ELSE 'N' END AS SN_DIABETES, CASE WHEN P.INSULINA = 'T' THEN 'S' ELSE "
    "'N' END AS SN_INSULINA, CASE WHEN P.HIPERTENSO = 'T' THEN 'S' ELSE 'N' END AS SN_HIPERTENSAO";

// The unit is tested in the join and not in a WHERE. A citizen without a record in that unit thus
// stays in the result, with a null PRONTUARIO_FISICO. CADSOCIAL_CADUNI is keyed by citizen and
// unit, so the join does not multiply rows.
constexpr std::string_view kProntuarioUnidade =
    "LEFT JOIN CADSOCIAL_CADUNI CC ON CC.NMATRICULA = P.NMATRICULA AND CC.CD_UNIDADE = :CD_UNIDADE ";

// Both ends belong to the range, so the same number twice selects a single citizen. It holds the
// WHERE and the ORDER BY and must be the last piece.
constexpr std::string_view kFaixaMatricula =
    "WHERE P.NMATRICULA >= :NMATRICULA1 AND P.NMATRICULA <= :NMATRICULA2 ORDER BY P.NMATRICULA";

// The RESP_ columns describe the head of the family, taken from the aliases F, FB and FM that
// kCadsocial10Juncoes adds. The text ends in a comma because kSimNao has to follow it.
constexpr std::string_view kCadsocial10 =
    "SELECT F.NMATRICULA AS RESP_NMATRICULA, F.NOME AS RESP_NOME, F.CPF AS RESP_CPF, F.RG AS RESP_RG, F.ENDERECO "
    "AS RESP_ENDERECO, F.NUMERO AS RESP_NUMERO, F.CEP AS RESP_CEP, F.CELULAR AS RESP_CELULAR, F.FONE AS RESP_FONE, "
    "F.FONE2 AS RESP_FONE2, F.NCARTAO AS RESP_NCARTAO, FB.DESCRICAO AS RESP_BAIRRO, FM.MUNICIPIO AS RESP_MUNICIPIO, "
    "P.NMATRICULA AS POSICAO, P.*, M.MUNICIPIO, M.UF, C.NOME AS CONVENIO, C.CD_TAB_PROF AS CD_TABELA, N.DESCRICAO "
    "AS NACIONALIDADE, R.RACA, B.DESCRICAO AS BAIRRO, NT.MUNICIPIO AS NATURALIDADE, NT.UF AS NATURALIDADE_UF, "
    "PL.DE_PLANO, T.TIPO AS ORGAORG, TE.DE_TIPOESC, U.NOME AS USUARIO, CC.USOMUN AS PRONTUARIO_FISICO, "
    "C.FLG_EXIGE_PLANO_PAC, C.FLG_EXIGE_CARTEIRA_PAC, C.FLG_EXIGE_VALIDADE_PAC, C.FLG_EXIGE_ADM_PAC, ET.DE_ETNIA, "
    "TL.TIPO AS TIPO_LOGRADOURO, " TOLV_IDADE("P") ", ";
// The head is a citizen with the same segment, area, micro-area and family who is flagged 'S'.
// FIRST 1 keeps one row per citizen even when two are flagged. If none is, or one of the four
// codes is null, the RESP_ columns come out null. FB and FM hang on F, so their joins must follow
// its own.
constexpr std::string_view kCadsocial10Juncoes =
    "LEFT JOIN CADSOCIAL F ON F.NMATRICULA = (SELECT FIRST 1 NMATRICULA FROM CADSOCIAL WHERE SEGMENTO = P.SEGMENTO "
    "AND AREA = P.AREA AND MICROAREA = P.MICROAREA AND FAMILIA = P.FAMILIA AND ESUS_RESP_FAMILIA = 'S') LEFT JOIN "
    "REGIAO FB ON FB.CD_BAIRRO = F.CD_BAIRRO LEFT JOIN CADMUN FM ON FM.CD_MUNICIPIO = F.CD_MUNICIPIO LEFT JOIN RUAS "
    "L ON L.CD_LOGRADOURO = P.CD_LOGRADOURO LEFT JOIN TIPOLOGR TL ON TL.CD_TIPOLOGR = L.CD_TIPOLOGR ";

// Shared by statements 14 and 18. It reads CC.USOMUN, so kProntuarioUnidade has to be among the
// joins. PRONTUARIO repeats the citizen's number as text.
constexpr std::string_view kCadsocial14 =
    "SELECT P.*, M.MUNICIPIO, M.UF, C.NOME AS CONVENIO, C.CD_TAB_PROF AS CD_TABELA, N.DESCRICAO AS NACIONALIDADE, "
    "R.RACA, B.DESCRICAO AS BAIRRO, NT.MUNICIPIO AS NATURALIDADE, NT.UF AS NATURALIDADE_UF, PL.DE_PLANO, T.TIPO AS "
    "ORGAORG, U.NOME AS USUARIO, CC.USOMUN AS PRONTUARIO_FISICO, C.FLG_EXIGE_PLANO_PAC, C.FLG_EXIGE_CARTEIRA_PAC, "
    "C.FLG_EXIGE_VALIDADE_PAC, C.FLG_EXIGE_ADM_PAC, ET.DE_ETNIA, " TOLV_IDADE("P") ", CAST(P.NMATRICULA AS "
    "VARCHAR(20)) AS PRONTUARIO ";

// Joins the citizen to the household by the four area codes. ST_MORADIA becomes a text for 75 to
// 82, so 77 gives 'Alugado', and any other value gives null. The location has no such null case:
// whatever is not 84, a null included, reads 'Urbana'.
constexpr std::string_view kCadsocial15 =
    "SELECT P.*, D.*, M.MUNICIPIO, M.UF, N.DESCRICAO AS NACIONALIDADE, TL.TIPO AS DE_TIPO_LOGR, R.RACA, B.DESCRICAO "
    "AS BAIRRO, NT.MUNICIPIO AS NATURALIDADE, NT.UF AS NATURALIDADE_UF, CASE WHEN D.TP_LOCALIZACAO = 84 THEN "
    "'Rural' ELSE 'Urbana' END AS DE_LOC_DOMICILIO, CASE D.ST_MORADIA WHEN 75 THEN 'Próprio' WHEN 76 THEN "
    "'Financiado' WHEN 77 THEN 'Alugado' WHEN 78 THEN 'Arrendado' WHEN 79 THEN 'Cedido' WHEN 80 THEN 'Invasão' WHEN "
    "81 THEN 'Situação de Rua' WHEN 82 THEN 'Outra' ELSE NULL END AS DE_SIT_DOMICILIO, " TOLV_UNIDADE_PSF("P")
    " FROM CADSOCIAL P LEFT JOIN DOMICILIO D ON D.SEGMENTO = P.SEGMENTO AND D.AREA = P.AREA AND D.MICROAREA = "
    "P.MICROAREA AND D.FAMILIA = P.FAMILIA LEFT JOIN CADMUN M ON M.CD_MUNICIPIO = P.CD_MUNICIPIO LEFT JOIN "
    "NACIONALIDADE N ON N.CD_NACIONALIDADE = P.CD_NACIONALIDADE LEFT JOIN RUAS L ON L.CD_LOGRADOURO = "
    "P.CD_LOGRADOURO LEFT JOIN TIPOLOGR TL ON TL.CD_TIPOLOGR = L.CD_TIPOLOGR LEFT JOIN RACA R ON R.CD_RACA = "
    "P.CD_RACA LEFT JOIN REGIAO B ON B.CD_BAIRRO = P.CD_BAIRRO LEFT JOIN CADMUN NT ON NT.CD_MUNICIPIO = P.MUNNASCTO "
    "WHERE P.NMATRICULA = :NMATRICULA";

// The members of one household. A null ESUS_SITUACAO counts as 'S', so citizens without that value
// are listed too. EXCLUIR and CONTAR are constants with a fixed type; as CONTAR is 1 in every row,
// its sum is the number of members. The ORDER BY closes the statement, so no condition can be
// added behind it.
constexpr std::string_view kCadsocial16 =
    "SELECT P.NMATRICULA, P.NOME, P.SEXO, P.DATANASCIMENTO, P.USOMUN, P.NCARTAO, P.RG, P.CPF, P.FLG_FLUTUANTE, "
    "SEGMENTO, AREA, MICROAREA, FAMILIA, COALESCE(P.ESUS_RESP_FAMILIA, 'N') AS ESUS_RESP_FAMILIA, CAST('N' AS "
    "CHAR(1)) AS EXCLUIR, CAST(1 AS INTEGER) AS CONTAR FROM CADSOCIAL P WHERE (P.SEGMENTO = :SEGMENTO) AND (P.AREA "
    "= :AREA) AND (P.MICROAREA = :MICROAREA) AND (P.FAMILIA = :FAMILIA) AND (COALESCE(P.ESUS_SITUACAO, 'S') = 'S') "
    "ORDER BY P.NOME ";

constexpr std::string_view kCadsocial17 =
    "SELECT P.NMATRICULA, P.NCARTAO, P.DATANASCIMENTO, P.NOME, P.CD_RACA, P.PAI, P.MAE, P.SCONJUGAL, P.CD_CONVENIO, "
    "P.PROFISSAO, P.USOMUN, P.SEGMENTO, P.AREA, P.MICROAREA, P.FAMILIA, P.CD_LOGRADOURO, P.ENDERECO, P.NUMERO, "
    "P.COMPLEMENTO, P.CD_BAIRRO, P.CEP, P.FONE, P.FONE2, P.CELULAR, P.CPF, P.RG, P.UFRG, P.DTEMRG, P.ESTADO_CIVIL, "
    "P.RELIGIAO, P.ESUS_APELIDO AS NOME_SOCIAL, P.ESUS_RESP_FAMILIA, M.MUNICIPIO, M.UF, C.NOME AS CONVENIO, "
    "N.DESCRICAO AS NACIONALIDADE, R.RACA, B.DESCRICAO AS BAIRRO, NT.MUNICIPIO AS NATURALIDADE, NT.UF AS "
    "NATURALIDADE_UF, CP.DE_CBO, PL.DE_PLANO, T.TIPO AS ORGAORG, TE.DE_TIPOESC, U.NOME AS USUARIO, US.NOMEFANTASIA, "
    "ET.DE_ETNIA, CC.USOMUN AS PRONTUARIO_FISICO ";
// Repeats the join of kProntuarioUnidade with another parameter name. Callers of statement 17 must
// set CD_UNIDADE_PRONTUARIO, not CD_UNIDADE.
constexpr std::string_view kCadsocial17Fim =
    "LEFT JOIN CADSOCIAL_CADUNI CC ON CC.NMATRICULA = P.NMATRICULA AND CC.CD_UNIDADE = :CD_UNIDADE_PRONTUARIO WHERE "
    "P.NMATRICULA = :NMATRICULA";

// Statement 20 names the citizen by a parameter with no comparison before
// it; it is taken as equality so that the statement can run at all.
constexpr std::string_view kCadsocial20 =
    "SELECT P.NMATRICULA AS POSICAO, P.*, ";
// Begins with a comma because it follows kSimNao, which ends without one. In statement 10 kSimNao
// is the last column piece, so a single blank follows it there.
constexpr std::string_view kCadsocial20Colunas =
    ", M.MUNICIPIO, M.UF, C.NOME AS CONVENIO, C.CD_TAB_PROF AS CD_TABELA, N.DESCRICAO AS NACIONALIDADE, R.RACA, "
    "B.DESCRICAO AS BAIRRO, NT.MUNICIPIO AS NATURALIDADE, NT.UF AS NATURALIDADE_UF, PL.DE_PLANO, T.TIPO AS ORGAORG, "
    "U.NOME AS USUARIO, C.FLG_EXIGE_PLANO_PAC, C.FLG_EXIGE_CARTEIRA_PAC, C.FLG_EXIGE_VALIDADE_PAC, "
    "C.FLG_EXIGE_ADM_PAC, ET.DE_ETNIA ";

// The short lists 9 and 19 (19 without blood group and phenotype).
constexpr std::string_view kCadsocialLista =
    "SELECT C.NMATRICULA, C.NOME, C.SEGMENTO, C.AREA, C.MICROAREA, C.FAMILIA, C.GESTANTE, C.DATANASCIMENTO, C.RG, "
    "C.MAE, C.PAI, C.USOMUN, M.MUNICIPIO, M.UF, C.NCARTAO, C.SEXO, C.OBITO, C.CD_LOGRADOURO, C.FLG_FLUTUANTE, "
    "C.FLG_REVISAO, C.FONE, CC.USOMUN AS PRONTUARIO_FISICO, C.ENDERECO, C.NUMERO, C.CD_UNIDADE_ORIGEM, "
    "U.NOMEFANTASIA, C.CD_BAIRRO, C.CD_MUNICIPIO, C.CEP, C.CPF, C.CELULAR, C.EMAIL, ";
// Goes between the two other list pieces: the one before ends in a comma, and so does this one.
// Statement 19 can therefore leave it out and remain well formed.
constexpr std::string_view kCadsocialListaSangue = "C.SANGUE, C.FENOTIPO, ";
// In these lists C stands for CADSOCIAL, while in kCadsocialJuncoes it stands for CONVENIOS, so
// pieces of the two families cannot be mixed. The text stops after the joins with a blank, leaving
// room for a WHERE.
constexpr std::string_view kCadsocialListaFim =
    "B.DESCRICAO AS BAIRRO, C.COMPLEMENTO, C.ESUS_SITUACAO, " TOLV_IDADE("C")
    " FROM CADSOCIAL C LEFT JOIN CADSOCIAL_CADUNI CC ON CC.NMATRICULA = C.NMATRICULA AND CC.CD_UNIDADE = "
    ":CD_UNIDADE_CADASTRO LEFT JOIN CADUNI U ON U.CD_UNIDADE = C.CD_UNIDADE_ORIGEM LEFT JOIN REGIAO B ON B.CD_BAIRRO "
    "= C.CD_BAIRRO LEFT JOIN CADMUN M ON M.CD_MUNICIPIO = C.CD_MUNICIPIO ";

// The summaries 24, 27 and 28.
constexpr std::string_view kResumo =
    "SELECT P.NMATRICULA, P.NOME, P.PAI, P.MAE, P.RG, P.SEXO, P.CPF, P.NCARTAO, P.DATANASCIMENTO, P.SEGMENTO, "
    "P.AREA, P.MICROAREA, P.FAMILIA, P.GESTANTE, P.HIPERTENSO, P.INSULINA, P.DIABETICO, P.DEF_AUDITIVA, "
    "P.DEF_MENTAL, ";
// SETOR joins area, micro-area and family, for example 0012-03-0045. In SQL a null in any part
// makes the whole text null, and the same holds for municipality and state. The piece ends without
// a comma, which lets statement 27 add one more column before the FROM.
constexpr std::string_view kResumoFim =
    "P.SMENTAL, P.AUTISTA, P.FLG_FLUTUANTE, P.AREA||'-'||P.MICROAREA||'-'||P.FAMILIA AS SETOR, "
    "M.MUNICIPIO||'-'||M.UF AS MUNICIPIO, B.DESCRICAO AS BAIRRO";
// Opens with a blank because the column piece before it has none at its end, and closes with one
// for the join or filter that follows.
constexpr std::string_view kResumoJuncoes =
    " FROM CADSOCIAL P LEFT JOIN CADMUN M ON M.CD_MUNICIPIO = P.CD_MUNICIPIO LEFT JOIN REGIAO B ON B.CD_BAIRRO = "
    "P.CD_BAIRRO ";
// Has no leading blank, so it relies on the piece before it to end in one, as both kResumoJuncoes
// and kProntuarioUnidade do.
constexpr std::string_view kResumoFiltro = "WHERE P.NMATRICULA = :NMATRICULA";

// One branch of statement 25: a single row with the text when the flag is 'T', and no row
// otherwise. The cast gives texts of different lengths the same column type across the UNION.
#define TOLV_PROBLEMA(TEXTO, FLAG)                                                                         \
    "SELECT CAST('" TEXTO "' AS VARCHAR(100)) AS PROBLEMA FROM CADSOCIAL WHERE NMATRICULA = :NMATRICULA AND " \
    FLAG " = 'T'"
// Turns ten flag columns into rows. A citizen with GESTANTE and DIABETICO set to 'T' gives two
// rows, GRAVIDEZ and DIABETES; one without such flags gives none. Every branch uses the same
// parameter NMATRICULA.
constexpr std::string_view kCadsocial25 =
    TOLV_PROBLEMA("GRAVIDEZ", "GESTANTE") " UNION " TOLV_PROBLEMA("AUTISMO", "AUTISTA") " UNION " TOLV_PROBLEMA(
        "SINDROME DE DOWN", "DOWN") " UNION " TOLV_PROBLEMA("HIPERTENSÃO", "HIPERTENSO") " UNION "
        TOLV_PROBLEMA("DIABETES", "DIABETICO") " UNION " TOLV_PROBLEMA("INSULINODEPENDENTE", "INSULINA") " UNION "
        TOLV_PROBLEMA("DEFICIENTE FISICO", "DEF_FISICA") " UNION " TOLV_PROBLEMA("DEFICIENTE VISUAL", "DEF_VISUAL")
        " UNION " TOLV_PROBLEMA("DEFICIENTE AUDITIVO", "DEF_AUDITIVA") " UNION "
        TOLV_PROBLEMA("DEFICIENTE MENTAL", "DEF_MENTAL");

// The pieces are listed in the order they appear in the statement and bring their own blanks, as
// the lone " " in statement 10 shows. Statements 3 and 13 stop after LIKE and cannot run until the
// caller has added the pattern. Numbers 24 and 28 return the same columns but swap two of them,
// which matters to code that reads by position.
constexpr SqlTexto kCadsocialSql[] = {
    {0, {kCadsocialColunas, kCadsocialJuncoes}},
    {1, {kCadsocialColunas, kCadsocialJuncoes, " WHERE P.NMATRICULA IS NULL"}},
    {2, {kCadsocialColunas, kCadsocialJuncoes, " WHERE P.NMATRICULA = :NMATRICULA"}},
    {3, {kCadsocialColunas, kCadsocialJuncoes, " WHERE P.NOME LIKE "}},
    {4, {kCadsocialColunas, kCadsocialJuncoes, " WHERE (P.FLG_FLUTUANTE = 'T') "}},
    {5,
     {"SELECT COUNT(NMATRICULA) FROM CADSOCIAL WHERE (NOT SEGMENTO IS NULL) OR (NOT AREA IS NULL) OR (NOT MICROAREA "
      "IS NULL) OR (NOT FAMILIA IS NULL)"}},
    {6, {kCadsocialColunas, kCadsocialJuncoes, "WHERE P.NOME_FONETICO = :NOME_FONETICO "}},
    {7,
     {kCadsocialColunas, kCadsocialJuncoes, "WHERE P.NOME_FONETICO LIKE :NOME_FONETICO ",
      "AND P.DATANASCIMENTO = :DATANASCIMENTO ", "AND P.MAE LIKE :MAE "}},
    {8, {kCadsocialColunas, kCadsocialJuncoes, "WHERE NMATRICULA <> :NMATRICULA ", "AND NR_ORDEM = :NR_ORDEM "}},
    {9, {kCadsocialLista, kCadsocialListaSangue, kCadsocialListaFim}},
    {10, {kCadsocial10, kSimNao, " ", kCadsocialJuncoes, kCadsocial10Juncoes, kProntuarioUnidade, kFaixaMatricula}},
    {11, {kCadsocialColunas, kCadsocialJuncoes, "WHERE P.NCARTAO = :NCARTAO "}},
    {12, {kCadsocialColunas, kCadsocialJuncoes, "WHERE P.CPF = :CPF "}},
    {13, {kCadsocialColunas, kCadsocialJuncoes, "WHERE P.NOME_FONETICO LIKE "}},
    {14, {kCadsocial14, kCadsocialJuncoes, kProntuarioUnidade, kFaixaMatricula}},
    {15, {kCadsocial15}},
    {16, {kCadsocial16}},
    {17, {kCadsocial17, kCadsocialJuncoes, kCadsocial17Fim}},
    {18, {kCadsocial14, kCadsocialJuncoes, kProntuarioUnidade}},
    {19, {kCadsocialLista, kCadsocialListaFim}},
    {20,
     {kCadsocial20, kSimNao, kCadsocial20Colunas, kCadsocialJuncoes,
      "WHERE P.NMATRICULA = :NMATRICULA  ORDER BY P.NMATRICULA "}},
    {21, {kCadsocialColunas, kCadsocialJuncoes, "WHERE P.NMATRICULA <> :NMATRICULA AND P.CPF = :CPF "}},
    {22, {kCadsocialColunas, kCadsocialJuncoes, "WHERE P.NMATRICULA <> :NMATRICULA AND P.NCARTAO = :NCARTAO "}},
    {23, {"SELECT CD_PLANO FROM CADSOCIAL WHERE NMATRICULA = :NMATRICULA "}},
    {24, {kResumo, "P.PSICOTROPICO, P.ESUS_MORADOR_RUA, ", kResumoFim, kResumoJuncoes, kResumoFiltro}},
    {25, {kCadsocial25}},
    {26, {"SELECT NMATRICULA, NOME, SEXO, DATANASCIMENTO, NCARTAO, CPF, RG, ATIVO FROM CADSOCIAL WHERE NMATRICULA = "
          ":NMATRICULA "}},
    {27,
     {kResumo, "P.ESUS_MORADOR_RUA, ", kResumoFim, ", CC.USOMUN AS PRONTUARIO_FISICO", kResumoJuncoes,
      kProntuarioUnidade, kResumoFiltro}},
    {28, {kResumo, "P.ESUS_MORADOR_RUA, P.PSICOTROPICO, ", kResumoFim, kResumoJuncoes, kResumoFiltro}},
};

// Each row gives the column, its title, its edit mask, a flag and a size. An empty {} keeps the
// place of a value that is not given, so that a later one can follow. The sizes of masked columns
// count the literals: a CPF has 11 digits, plus two dots and a hyphen, hence 14.
constexpr ColunaExibicao kCadsocialExibicao[] = {
    {"NMATRICULA", "Matrícula", {}, true},
    {"NCARTAO", "Nº CNS", {}, false, 15},
    {"DATANASCIMENTO", "Data Nascimento", kData},
    {"DATAMATRICULA", "Data Cadastro", kData},
    {"NOME", "Nome", {}, false, 70},
    {"SEXO", "Sexo", {}, false, 1},
    {"CD_RACA", "Cód.Raça/Cor", {}, false, 2},
    {"CD_ETNIA", "Cód.Etnia Indígena", {}, false, 4},
    {"PAI", "Pai", {}, false, 70},
    {"MAE", "Mãe", {}, false, 70},
    {"SCONJUGAL", "Situação Conjugal", {}, false, 80},
    {"CD_CONVENIO", "Cod.Convênio"},
    {"PROFISSAO", "Profissão", {}, false, 50},
    {"CBO", "CBO", {}, false, 5},
    {"ESCOLARIDADE", "Escolaridade", {}, false, 2},
    {"FREQESCOLA", "Frequenta Escola", {}, false, 1},
    {"MUNNASCTO", "Naturalidade", {}, false, 7},
    {"OBITO", "Óbito", {}, false, 1},
    {"DTOBITO", "Data óbito", kData},
    {"CERTOBITO", "Certidão de Óbito", {}, false, 40},
    {"TOTHABITANTES", "Qtd.Pessoas Domicílio"},
    {"CODDOMICILIO", "Cod.Domicílio", {}, false, 10},
    {"USOMUN", "Uso Municipal", {}, false, 100},
    {"SEGMENTO", "Segmento", {}, false, 2},
    {"AREA", "Área", {}, false, 4},
    {"MICROAREA", "Microárea", {}, false, 2},
    {"FAMILIA", "Família", {}, false, 4},
    {"CD_LOGRADOURO", "Cód.Logradouro"},
    {"ENDERECO", "Endereço/Logradouro", {}, false, 50},
    {"NUMERO", "Número", {}, false, 7},
    {"COMPLEMENTO", "Complemento", {}, false, 50},
    {"CD_BAIRRO", "Cód.Bairro", {}, false, 5},
    {"CEP", "CEP", kCep, false, 10},
    {"FONE", "Fone", kFone, false, 14},
    {"FONE2", "Fone Comercial", kFone, false, 14},
    {"CELULAR", "Fone", kFone, false, 14},
    {"CD_MUNICIPIO", "Cód.Município", {}, false, 7},
    {"PIS", "PIS", {}, false, 11},
    {"CPF", "CPF", "!999.999.999-99;1;_", false, 14},
    {"CD_NACIONALIDADE", "Cód.Nacionalidade", {}, false, 3},
    {"DTCHEGADABRASIL", "Data Chegada ao Brasil", kData},
    {"DTNATURALIZACAO", "Data Naturalização", kData},
    {"PORTNATURA", "Portaria Naturalização", {}, false, 16},
    {"TIPOCERTIDAO", "Tipo Certidão", {}, false, 1},
    {"NCERTIDAO", "Nº Certidão", {}, false, 40},
    {"NOMECARTORIO", "Cartório", {}, false, 20},
    {"LIVRO", "Livro", {}, false, 8},
    {"FOLHA", "Folha", {}, false, 4},
    {"TERMO", "Termo", {}, false, 8},
    {"DTEMCERTIDAO", "Data Emissão Certidão", kData},
    {"DISTCERTNASCIMENTO", "Distrito Certidão", {}, false, 30},
    {"COCERTNASCIMENTO", "Comarca Certidão", {}, false, 30},
    {"RG", "RG", {}, false, 15},
    {"CD_TIPOIDENT", "Cód.Tipo Identidade", {}, false, 2},
    {"UFRG", "UF RG", {}, false, 2},
    {"DTEMRG", "Data Emissão RG", kData},
    {"CARTTRABALHO", "Carteira de Trabalho", {}, false, 7},
    {"SERIE", "Série", {}, false, 5},
    {"UFCARTEIRA", "UF Carteira", {}, false, 2},
    {"DTEMCARTEIRA", "Data Emissão Carteira", kData},
    {"TITULOELEITOR", "Título Eleitor", {}, false, 13},
    {"ZONA", "Zona", {}, false, 4},
    {"SECAO", "Seção", {}, false, 4},
    {"BOLSAALIM", "Bolsa Alimentação", {}, false, 1},
    {"PRODEA", "PRODEA", {}, false, 1},
    {"LEITE", "Programa do Leite", {}, false, 1},
    {"DIABETICO", "Diabético", {}, false, 1},
    {"HIPERTENSO", "Hipertenso", {}, false, 1},
    {"SMENTAL", "Saúde Mental", {}, false, 1},
    {"EPILETICO", "Epilético", {}, false, 1},
    {"FUMANTE", "Fumante", {}, false, 1},
    {"ATIVO", "Paciente Ativo", {}, false, 1},
    {"NUM_CONVENIO", "Nº Convênio", {}, false, 20},
    {"INSULINA", "Diabético(Insulina)"},
    {"CARDIACO", "Cardíaco"},
    {"HEMODIALISE", "Hemodiálise"},
    {"HANSENIASE", "Hanseníase"},
    {"TUBERCULOSE", "Tuberculose"},
    {"CD_UNIDADE_ORIGEM", "Cód.Unidade Origem"},
    {"DT_ALTEROU", "Data Alteração cadastral", kData},
    {"NR_ORDEM", "Nº Ordem Prog.Leite"},
    {"CD_UNIDADE_ALTEROU", "Cód.Unidade Alteração"},
    {"NMATRICULA_ANT", "Matrícula Anterior"},
    {"ESTADO_CIVIL", "Estado Civil", {}, false, 20},
    {"RELIGIAO", "Religião", {}, false, 30},
    {"EMPRESA", "Empresa", {}, false, 50},
    {"EMPRESA_FONE", "Telefone Empresa", {}, false, 20},
    {"CONJUGE", "Cônjuge", {}, false, 40},
    {"SANGUE", "Tipo Sanguíneo", {}, false, 3},
    {"TP_CARTAO", "Tipo CNS", {}, false, 1},
    {"CONV_CARTEIRA_VALIDADE", "Validade Carteira Convênio", kData},
    {"CONV_CARTEIRA", "Carteira Convênio", {}, false, 20},
    {"CONV_CARTEIRA_ADM", "Admissão Convênio", kData},
    {"NOME_FONETICO", "Nome Fonético", {}, false, 70},
    {"GESTANTE", "Gestante", {}, false, 1},
    {"DTCHEGADA", "Chegada no Município", kData},
    {"DTMUDANCA", "Saída do Município", kData},
};

constexpr std::string_view kCadsocialChaves[] = {"NMATRICULA"};
// These are the 24 names that kCadsocialColunas adds to P.*. They come from joins or expressions
// and are not columns of CADSOCIAL itself. A column added to or dropped from that piece should be
// matched here.
constexpr std::string_view kCadsocialDescricoes[] = {
    "MUNICIPIO",          "UF",          "CONVENIO",       "CD_TABELA",         "DE_PLANO",
    "NACIONALIDADE",      "PAIS",        "RACA",           "DE_ETNIA",          "BAIRRO",
    "NATURALIDADE",       "NATURALIDADE_UF", "ORGAORG",    "DE_TIPOESC",        "FLG_EXIGE_PLANO_PAC",
    "FLG_EXIGE_CARTEIRA_PAC", "FLG_EXIGE_VALIDADE_PAC", "FLG_EXIGE_ADM_PAC", "USUARIO", "NOMEFANTASIA",
    "UNIDADE_PSF",        "NOME_UNIFICOU", "DE_CBO",       "DE_COMUNIT"};

// Just the Firebird statements are given. The texts use Firebird's SELECT FIRST, so they could not
// be reused unchanged for SQL Server in the way the photo and nationality tables do.
constexpr TabelaInfo kCadsocialInfo{.fb = kCadsocialSql,
                                    .exibicao = kCadsocialExibicao,
                                    .chaves = kCadsocialChaves,
                                    .descricoes = kCadsocialDescricoes};

// ---- TCadsocial_caduni ----------------------------------------------------------
constexpr std::string_view kCadsocialCaduni =
    "SELECT CC.*, U.NOMEFANTASIA FROM CADSOCIAL_CADUNI CC LEFT JOIN CADUNI U ON U.CD_UNIDADE = CC.CD_UNIDADE ";
// Number 2 lists all units in which a citizen has a record, while number 3 names both key columns
// and so finds one record at most. Number 1 asks for citizen 0.
constexpr SqlTexto kCadsocialCaduniSql[] = {
    {0, {kCadsocialCaduni}},
    {1, {kCadsocialCaduni, " WHERE CC.NMATRICULA = 0"}},
    {2, {kCadsocialCaduni, " WHERE CC.NMATRICULA = :NMATRICULA"}},
    {3, {kCadsocialCaduni, " WHERE CC.NMATRICULA = :NMATRICULA AND CC.CD_UNIDADE = :CD_UNIDADE"}},
    {9, {kCadsocialCaduni}},
};
constexpr ColunaExibicao kCadsocialCaduniExibicao[] = {
    {"NMATRICULA", "N.Matrícula", {}, true},
    {"CD_UNIDADE", "Unidade", {}, true},
    {"USOMUN", "Prontuário Físico", {}, false, 20},
};
// Both columns are needed to name one record, since a citizen may have a physical record number in
// several units.
constexpr std::string_view kCadsocialCaduniChaves[] = {"NMATRICULA", "CD_UNIDADE"};
// The unit's name comes from the join with CADUNI and is not stored in this table.
constexpr std::string_view kCadsocialCaduniDescricoes[] = {"NOMEFANTASIA"};
constexpr TabelaInfo kCadsocialCaduniInfo{.fb = kCadsocialCaduniSql,
                                          .exibicao = kCadsocialCaduniExibicao,
                                          .chaves = kCadsocialCaduniChaves,
                                          .descricoes = kCadsocialCaduniDescricoes};

// ---- TCadsocial_continuo --------------------------------------------------------
// An item names a stock product or another medicine; its texts come from
// whichever is set.
constexpr std::string_view kContinuo =
    "SELECT PC.*, CASE WHEN PC.CADPRO IS NULL THEN OP.DISC1 ELSE P.DISC1 END AS DISC1, CASE WHEN PC.CADPRO IS NULL "
    "THEN OP.UNID1 ELSE P.UNID1 END AS UNID1, C.NOME AS PACIENTE FROM CADSOCIAL_CONTINUO PC LEFT JOIN CADEST P ON "
    "P.CADPRO = PC.CADPRO LEFT JOIN CADEST_OUTROS OP ON OP.CD_MEDICAMENTO = PC.CD_MEDICAMENTO LEFT JOIN CADSOCIAL C "
    "ON C.NMATRICULA = PC.NMATRICULA ";
// CADPRO decides the texts: when it is set, DISC1 and UNID1 come from CADEST even if
// CD_MEDICAMENTO is set as well. CD_MEDICAMENTO_PACUSO_OnChange clears CADPRO in the list, so the
// other medicine's texts can show.
constexpr SqlTexto kContinuoSql[] = {
    {0, {kContinuo}},
    {1, {kContinuo, " WHERE PC.NMATRICULA = -1"}},
    {2, {kContinuo, " WHERE PC.NMATRICULA = :NMATRICULA"}},
    {9, {kContinuo}},
};
// Titles are left empty here; the rows supply sizes for the text columns and mark the two key
// columns.
constexpr ColunaExibicao kContinuoExibicao[] = {
    {"NMATRICULA", {}, {}, true},     {"CD_ITEM", {}, {}, true},  {"CADPRO", {}, {}, false, 11},
    {"CD_MEDICAMENTO"},               {"POSOLOGIA", {}, {}, false, 200},
    {"DOSE_DIARIA"},                  {"DOSE_RECEITA"},
};
constexpr std::string_view kContinuoChaves[] = {"CD_ITEM", "NMATRICULA"};
// Supplied by the CASE expressions and by the join with the citizen, so they are not columns of
// CADSOCIAL_CONTINUO.
constexpr std::string_view kContinuoDescricoes[] = {"DISC1", "UNID1", "PACIENTE"};
constexpr TabelaInfo kContinuoInfo{.fb = kContinuoSql,
                                   .exibicao = kContinuoExibicao,
                                   .chaves = kContinuoChaves,
                                   .descricoes = kContinuoDescricoes};

// ---- TCadsocial_obrigatorios -------------------------------------------------------
constexpr std::string_view kObrigatorios = "SELECT * FROM CADSOCIAL_OBRIGATORIOS";
// One row per field name, so number 2 with CAMPO finds the rule of a single field, and number 1
// asks for a null name.
constexpr SqlTexto kObrigatoriosSql[] = {
    {0, {kObrigatorios}},
    {1, {kObrigatorios, " WHERE CAMPO IS NULL"}},
    {2, {kObrigatorios, " WHERE CAMPO = :CAMPO"}},
    {9, {kObrigatorios}},
};
constexpr ColunaExibicao kObrigatoriosExibicao[] = {
    {"CAMPO", {}, {}, false, 30},
    {"DESCRICAO", {}, {}, false, 30},
    {"FLG_PACIENTE"},
    {"FLG_ESUS"},
};
constexpr std::string_view kObrigatoriosChaves[] = {"CAMPO"};
// There is no list of descriptions, because the statement reads a single table without joins.
constexpr TabelaInfo kObrigatoriosInfo{
    .fb = kObrigatoriosSql, .exibicao = kObrigatoriosExibicao, .chaves = kObrigatoriosChaves};

// ---- TDomicilio ---------------------------------------------------------------------
constexpr std::string_view kDomicilioColunas =
    "SELECT D.*, B.DESCRICAO AS BAIRRO, M.MUNICIPIO, M.UF, P.NOME AS PACIENTE, P.NCARTAO,P.DATANASCIMENTO, "
    "P.NMATRICULA";
// The responsible is shown only while he lives in the same household.
constexpr std::string_view kDomicilioJuncoes =
    " FROM DOMICILIO D LEFT JOIN REGIAO B ON B.CD_BAIRRO = D.CD_BAIRRO LEFT JOIN CADMUN M ON M.CD_MUNICIPIO = "
    "D.CD_MUNICIPIO LEFT JOIN CADSOCIAL P ON P.NMATRICULA = D.CD_RESPONSAVEL AND P.SEGMENTO = D.SEGMENTO AND P.AREA "
    "= D.AREA AND P.MICROAREA = D.MICROAREA AND P.FAMILIA = D.FAMILIA ";
// A household is named by all four codes together; a family number alone repeats from one
// micro-area to another. A null parameter finds nothing, since = does not match null.
constexpr std::string_view kDomicilioChave =
    " WHERE D.SEGMENTO = :SEGMENTO AND D.AREA = :AREA AND D.MICROAREA = :MICROAREA AND D.FAMILIA = :FAMILIA ";
// Number 4 is number 2 with the family-health unit added. Its extra piece starts with a comma
// because kDomicilioColunas ends without one. Inside the subselect B means CADUNI, while outside
// it is the district table; the inner alias hides the outer one, so the two do not clash.
constexpr SqlTexto kDomicilioSql[] = {
    {0, {kDomicilioColunas, kDomicilioJuncoes}},
    {1, {kDomicilioColunas, kDomicilioJuncoes, " WHERE D.SEGMENTO = 'XX'"}},
    {2, {kDomicilioColunas, kDomicilioJuncoes, kDomicilioChave}},
    {4, {kDomicilioColunas, ", " TOLV_UNIDADE_PSF("D"), kDomicilioJuncoes, kDomicilioChave}},
    {9, {kDomicilioColunas, kDomicilioJuncoes}},
};
// SEGMENTO, AREA, MICROAREA and FAMILIA have the same sizes as in the citizen's list: 2, 4, 2 and
// 4. The joins between citizen and household compare these values directly, so a size changed in
// one list has to be changed in the other.
constexpr ColunaExibicao kDomicilioExibicao[] = {
    {"SEGMENTO", {}, {}, true, 2},
    {"AREA", {}, {}, true, 4},
    {"MICROAREA", {}, {}, true, 2},
    {"FAMILIA", {}, {}, true, 4},
    {"CD_DOMICILIO", {}, {}, false, 10},
    {"CD_LOGRADOURO"},
    {"ENDERECO", {}, {}, false, 50},
    {"NUMERO", {}, {}, false, 7},
    {"COMPLEMENTO", {}, {}, false, 50},
    {"CD_BAIRRO", {}, {}, false, 5},
    {"CD_MUNICIPIO", {}, {}, false, 7},
    {"CEP", {}, kCep, false, 10},
    {"FONE", {}, kFone, false, 14},
    {"FONE2", {}, kFone, false, 14},
    {"TP_DOMICILIO", {}, {}, false, 20},
    {"ST_MORADIA"},
    {"TP_LOCALIZACAO"},
    {"TP_ESCOAMENTO", {}, {}, false, 30},
    {"TP_POSSE_TERRA", {}, {}, false, 20},
    {"TP_ACESSO", {}, {}, false, 20},
    {"TP_CONSTRUCAO", {}, {}, false, 30},
    {"TP_ENERGIA", {}, {}, false, 30},
    {"TP_LIXO", {}, {}, false, 30},
    {"TP_AGUA_ABASTECIMENTO", {}, {}, false, 30},
    {"TP_AGUA_TRATAMENTO", {}, {}, false, 30},
    {"QT_HABITANTES"},
    {"QT_COMODOS"},
    {"FLG_GATO", {}, {}, false, 1},
    {"FLG_CACHORRO", {}, {}, false, 1},
    {"FLG_PASSARO", {}, {}, false, 1},
    {"FLG_CRIACAO", {}, {}, false, 1},
    {"FLG_OUTRO_ANIMAL", {}, {}, false, 1},
    {"QT_ANIMAIS"},
    {"FLG_RENDA", {}, {}, false, 3},
    {"MES_RESIDE", {}, {}, false, 2},
    {"ANO_RESIDE"},
    {"FLG_PAC_ACAMADO", {}, {}, false, 1},
    {"FLG_PAC_DEF_FISICO", {}, {}, false, 1},
    {"FLG_PAC_DEF_MENTAL", {}, {}, false, 1},
    {"FLG_PAC_DESNUTRIDO", {}, {}, false, 1},
    {"FLG_PAC_HIPERTENSO", {}, {}, false, 1},
    {"FLG_PAC_DIABETICO", {}, {}, false, 1},
    {"FLG_PAC_DEP_QUIMICO", {}, {}, false, 1},
    {"FLG_PAC_DESEMPREGADO", {}, {}, false, 1},
    {"FLG_PAC_ANALFABETO", {}, {}, false, 1},
    {"FLG_PAC_MENOR_6MESES", {}, {}, false, 1},
    {"FLG_PAC_MAIOR_70", {}, {}, false, 1},
    {"FLG_DOM_SAN_RUIM", {}, {}, false, 1},
    {"FLG_DOM_PAC_COMODO", {}, {}, false, 1},
    {"DT_ATUALIZACAO", {}, kData},
    {"ESUS_DT_ENVIO", {}, kData},
    {"ESUS_HR_ENVIO", {}, "!99:99;1;_"},
};
constexpr std::string_view kDomicilioChaves[] = {"FAMILIA", "MICROAREA", "AREA", "SEGMENTO"};
// NMATRICULA, PACIENTE, NCARTAO and DATANASCIMENTO belong to the person responsible and are null
// when the join finds no such person in the household. None of them is a column of DOMICILIO.
constexpr std::string_view kDomicilioDescricoes[] = {"BAIRRO",  "MUNICIPIO", "UF",           "NMATRICULA",
                                                     "PACIENTE", "NCARTAO",  "DATANASCIMENTO"};
constexpr TabelaInfo kDomicilioInfo{.fb = kDomicilioSql,
                                    .exibicao = kDomicilioExibicao,
                                    .chaves = kDomicilioChaves,
                                    .descricoes = kDomicilioDescricoes};

// ---- TFotos ---------------------------------------------------------------------------
constexpr std::string_view kFotos = "SELECT * FROM FOTOS";
// Plain SELECT and WHERE text that runs on both database systems, which is why kFotosInfo can use
// it twice.
constexpr SqlTexto kFotosSql[] = {
    {0, {kFotos}},
    {1, {kFotos, " WHERE NMATRICULA IS NULL"}},
    {2, {kFotos, " WHERE NMATRICULA = :NMATRICULA"}},
    {9, {kFotos}},
};
// Besides feeding kFotosInfo, this list is walked by TFotos::SetFieldsProperties. The names must
// be in upper case, because that search compares them with an upper-cased field name.
constexpr ColunaExibicao kFotosExibicao[] = {
    {"NMATRICULA", "Matrícula", {}, true}, {"FOTO1", "Foto1"},    {"FOTO2", "Foto2"},
    {"AJUSTAR1", "Ajustar1"},              {"AJUSTAR2", "Ajustar2"}, {"CENTER1", "Centralizar1"},
    {"CENTER2", "Centralizar2"},
};
constexpr std::string_view kFotosChaves[] = {"NMATRICULA"};
// The same array serves Firebird and SQL Server. A statement that needs the syntax of one system
// would require splitting it in two.
constexpr TabelaInfo kFotosInfo{.bancos = Bancos::FBeMSSQL,
                                .fb = kFotosSql,
                                .mssql = kFotosSql,
                                .exibicao = kFotosExibicao,
                                .chaves = kFotosChaves};

// ---- TNacionalidade --------------------------------------------------------------------
constexpr std::string_view kNacionalidade = "SELECT * FROM NACIONALIDADE";
// Number 2 compares CD_NACIONALIDADE, a text code of up to 3 characters; the matching field lookup
// in the handlers gives its key type as S.
constexpr SqlTexto kNacionalidadeSql[] = {
    {0, {kNacionalidade}},
    {1, {kNacionalidade, " WHERE CD_NACIONALIDADE IS NULL"}},
    {2, {kNacionalidade, " WHERE CD_NACIONALIDADE = :CD_NACIONALIDADE"}},
    {9, {kNacionalidade}},
};
constexpr ColunaExibicao kNacionalidadeExibicao[] = {
    {"CD_NACIONALIDADE", "Cód.Nacionalidade", {}, true, 3},
    {"DESCRICAO", "Nacionalidade", {}, false, 60},
};
constexpr std::string_view kNacionalidadeChaves[] = {"CD_NACIONALIDADE"};
// Also registered for both database systems with one set of statements, so additions must keep to
// SQL that both accept.
constexpr TabelaInfo kNacionalidadeInfo{.bancos = Bancos::FBeMSSQL,
                                        .fb = kNacionalidadeSql,
                                        .mssql = kNacionalidadeSql,
                                        .exibicao = kNacionalidadeExibicao,
                                        .chaves = kNacionalidadeChaves};

}  // namespace

// The constructors run no query and just pass on the constant description. It has static storage
// and outlives the objects, so a new statement or column is a matter of the arrays above, not of
// the classes.
TCadsocial::TCadsocial() : TClasseTabela(kCadsocialInfo) {}
TCadsocial_caduni::TCadsocial_caduni() : TClasseTabela(kCadsocialCaduniInfo) {}
TCadsocial_continuo::TCadsocial_continuo() : TClasseTabela(kContinuoInfo) {}
TCadsocial_obrigatorios::TCadsocial_obrigatorios() : TClasseTabela(kObrigatoriosInfo) {}
TDomicilio::TDomicilio() : TClasseTabela(kDomicilioInfo) {}
TNacionalidade::TNacionalidade() : TClasseTabela(kNacionalidadeInfo) {}
TFotos::TFotos() : TClasseTabela(kFotosInfo) {}

// Applies the display rules to the fields the dataset really has: the outer loop runs over its
// field definitions, the inner one looks for the rule. A field without a rule is left as it is,
// and a rule without a field has no effect.
void TFotos::SetFieldsProperties(fw::data::ClientDataSet& CDS) const {
    const size_t count = CDS.FieldDefs().size();
    for (size_t i = 0; i < count; ++i) {
        // Upper case is used for the comparison alone, so a field named foto1 finds the rule
        // FOTO1. AplicaExibicao below still receives the dataset's own spelling.
        const std::string name = fw::util::AsciiUpper(CDS.FieldDefs()[i].name);
        for (const auto& e : kFotosExibicao) {
            if (e.coluna != name) continue;
            AplicaExibicao(CDS, CDS.FieldDefs()[i].name, e);
            // A field takes one rule at most, the first that matches.
            break;
        }
    }
}

// Throws on every call. Photo fields get their properties for the whole dataset at once in
// SetFieldsProperties, which calls AplicaExibicao directly and does not pass through here.
void TFotos::SetFieldProperty(fw::data::ClientDataSet&, std::string_view, std::string_view) const {
    throw AbstractError();
}

}  // namespace tolv
