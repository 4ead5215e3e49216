/*
 * Describes ten tables about health professionals, their units, specialties, agreements and
 * procedures, plus useful phone numbers, as compile-time data. For each table, shared SELECT and
 * JOIN fragments are combined into numbered statements, which go into a TabelaInfo together with
 * the column rules, the key columns and the names of columns taken from joins. The constructors at
 * the end do nothing but hand that TabelaInfo to TClasseTabela, so a change of behaviour here is a
 * change of data. Fragments form valid SQL only in the order listed, because later joins and
 * filters use aliases introduced by earlier ones.
 */
#include "healthtables/classes_profissional.h"

namespace tolv {
namespace {

// Shared by DT_ADMISSAO and DT_DEMISSAO, so that both dates follow the same two, two and four
// digit pattern with slashes.
constexpr std::string_view kData = "!99/99/9999;1;_";

// ---- TCadmedico -------------------------------------------------------------------
constexpr std::string_view kCadmedico =
    "SELECT M.*, C.DE_CBO, E.ESPECIFICACAO, V.DE_TIPO_VINCULO, A.DE_TIPO_ATO FROM CADMEDICO M LEFT JOIN "
    "ESPECIALIDADES E ON E.CD_ESPEC = M.CARGO LEFT JOIN TU_CBO C ON C.CD_CBO = E.CD_CBO LEFT JOIN TIPO_VINCULO V ON "
    "V.CD_TIPO_VINCULO = M.CD_TIPO_VINCULO LEFT JOIN TIPO_ATO A ON A.CD_TIPO_ATO = M.CD_TIPO_ATO ";
// The first number is an identifier, not a position: there is no 8, so statement 9 sits at index
// 8. Statement 1 tests the key for null and so yields the columns without rows as long as every
// record has its key. Statement 3 may match several people, since either CPF or CNS is enough, and
// puts the highest code first. Statement 7 joins the specialties twice, EC for the contract
// (M.CARGO) and E for the lotation; a professional with three lotations gives three rows, and one
// with none gives a single row with null LOTACAO columns.
constexpr SqlTexto kCadmedicoSql[] = {
    {0, {kCadmedico}},
    {1, {kCadmedico, " WHERE M.CD_MEDICO IS NULL"}},
    {2, {kCadmedico, " WHERE M.CD_MEDICO = :CD_MEDICO"}},
    {3, {kCadmedico, " WHERE M.CPF = :CPF OR M.CNS = :CNS ", "ORDER BY M.CD_MEDICO DESC"}},
    {4, {kCadmedico, " WHERE M.CNS = :CNS "}},
    {5, {kCadmedico, " WHERE M.CPF = :CPF1 OR M.CPF = :CPF2 "}},
    {6, {kCadmedico, " WHERE M.NOME = :NOME "}},
    {7,
     {"SELECT M.*, CC.DE_CBO AS CONTRATO_CBO, EC.ESPECIFICACAO AS CONTRATO_ESPECIALIDADE, V.DE_TIPO_VINCULO, "
      "U.NOMEFANTASIA AS LOTACAO_UNIDADE, E.ESPECIFICACAO AS LOTACAO_ESPECIALIDADE,C.DE_CBO AS LOTACAO_CBO FROM "
      "CADMEDICO M LEFT JOIN ESPECIALIDADES EC ON EC.CD_ESPEC = M.CARGO LEFT JOIN TU_CBO CC ON CC.CD_CBO = EC.CD_CBO "
      "LEFT JOIN TIPO_VINCULO V ON V.CD_TIPO_VINCULO = M.CD_TIPO_VINCULO LEFT JOIN UNIDADE_PROF_ESPEC UPE ON "
      "UPE.CD_MEDICO = M.CD_MEDICO LEFT JOIN CADUNI U ON U.CD_UNIDADE = UPE.CD_UNIDADE LEFT JOIN ESPECIALIDADES E ON "
      "E.CD_ESPEC = UPE.CD_ESPEC LEFT JOIN TU_CBO C ON C.CD_CBO = E.CD_CBO WHERE M.CD_MEDICO >= :CD_MEDICO1 AND "
      "M.CD_MEDICO <= :CD_MEDICO2 ORDER BY M.CD_MEDICO "}},
    {9, {kCadmedico}},
};
// The entry marked true is the key column and has to agree with kCadmedicoChaves. Backslashes in
// the FONE mask are doubled for C++, so the mask itself holds \( and \). Filled in, it has 14
// characters: two parentheses, two digits, the # position, four digits, a hyphen and four digits,
// which matches the 14 given. FLG_TIPO and FLG_ATIVO also carry a condition and the message that
// belongs to it; a new type letter has to be added to that condition.
constexpr ColunaExibicao kCadmedicoExibicao[] = {
    {"CD_MEDICO", "Código", {}, true, 7},
    {"NOME", "Nome do Profissional", {}, false, 60},
    {"CARGO", "CARGO", {}, false, 3},
    {"ENDERECO", "Endereço", {}, false, 60},
    {"CIDADE", "Cidade", {}, false, 60},
    {"FONE", "Telefone", "!\\(99\\)#9999-9999;1;_", false, 14},
    {"TIPCODIGO", "Conselho", {}, false, 10},
    {"ABREVIACAO", "Tratamento", {}, false, 25},
    {"CNS", "CNS", {}, false, 15},
    {"CPF", "CPF", {}, false, 14},
    {"NUMEROCR", "Nº Conselho", {}, false, 15},
    {"UFCR", "Nº Conselho", {}, false, 2},
    {"CD_TIPO_VINCULO", "Tipo Vínculo", {}, false, 2},
    {"CD_TIPO_ATO", "Tipo Ato", {}, false, 2},
    {"FLG_TIPO", "Tipo", {}, false, 1,
     "(FLG_TIPO = 'P') OR (FLG_TIPO = 'S') OR (FLG_TIPO = 'O') OR (FLG_TIPO = 'B')", "Tipo de Cadastro Inválido!"},
    {"FLG_CREDOR", "Credor", {}, false, 1},
    {"DT_ADMISSAO", "Data Admissão", kData},
    {"DT_DEMISSAO", "Data Demissão", kData},
    {"FLG_ATIVO", "Ativo", {}, false, 1, "(FLG_ATIVO = 'T') OR (FLG_ATIVO = 'F')", "Tipo Inválido!"},
};
constexpr std::string_view kCadmedicoChaves[] = {"CD_MEDICO"};
// These four come from the joined tables and are no columns of CADMEDICO. The CONTRATO_ and
// LOTACAO_ aliases of statement 7 are not listed.
constexpr std::string_view kCadmedicoDescricoes[] = {"ESPECIFICACAO", "DE_TIPO_VINCULO", "DE_TIPO_ATO", "DE_CBO"};
// Designated initialisers must follow the order in which TabelaInfo declares its members,
// otherwise this does not compile.
constexpr TabelaInfo kCadmedicoInfo{.fb = kCadmedicoSql,
                                    .exibicao = kCadmedicoExibicao,
                                    .chaves = kCadmedicoChaves,
                                    .descricoes = kCadmedicoDescricoes};

// ---- TUnidade_prof ------------------------------------------------------------------
constexpr std::string_view kUnidadeProf =
    "SELECT PU.*, U.NOMEFANTASIA FROM UNIDADE_PROF PU LEFT JOIN CADUNI U ON U.CD_UNIDADE = PU.CD_UNIDADE ";
// Statement 3 filters by the whole key, so it finds one row at most. Statement 4 adds the highest
// INE among the lotations of the same professional and unit: with 0000000012 and 0000000045 it
// returns the latter, and null when there is no lotation. Statement 5 lists the other
// professionals of a unit; a null :CD_MEDICO makes its <> comparison unknown, so the result is
// empty rather than the full list.
constexpr SqlTexto kUnidadeProfSql[] = {
    {0, {kUnidadeProf}},
    {1, {kUnidadeProf, " WHERE PU.CD_MEDICO IS NULL"}},
    {2, {kUnidadeProf, " WHERE PU.CD_MEDICO = :CD_MEDICO"}},
    {3, {kUnidadeProf, " WHERE PU.CD_MEDICO = :CD_MEDICO AND PU.CD_UNIDADE = :CD_UNIDADE "}},
    {4,
     {"SELECT PU.*, U.NOMEFANTASIA, (SELECT FIRST 1 INE FROM UNIDADE_PROF_ESPEC WHERE CD_MEDICO=PU.CD_MEDICO AND "
      "CD_UNIDADE=PU.CD_UNIDADE ORDER BY INE DESC) FROM UNIDADE_PROF PU LEFT JOIN CADUNI U ON U.CD_UNIDADE = "
      "PU.CD_UNIDADE WHERE PU.CD_MEDICO = :CD_MEDICO AND PU.CD_UNIDADE = :CD_UNIDADE "}},
    {5,
     {"SELECT MU.CD_UNIDADE, MU.CD_MEDICO, M.NOME FROM UNIDADE_PROF MU LEFT JOIN CADMEDICO M ON M.CD_MEDICO = "
      "MU.CD_MEDICO WHERE MU.CD_UNIDADE = :CD_UNIDADE AND MU.CD_MEDICO <> :CD_MEDICO "}},
    {9, {kUnidadeProf}},
};
constexpr ColunaExibicao kUnidadeProfExibicao[] = {
    {"CD_UNIDADE", "Cód.Unidade", {}, true},
    {"CD_MEDICO", "Cód.Profissional", {}, true, 7},
};
// A professional appears once per unit here; the specialties held in that unit are rows of
// UNIDADE_PROF_ESPEC, whose key adds CD_ESPEC.
constexpr std::string_view kUnidadeProfChaves[] = {"CD_UNIDADE", "CD_MEDICO"};
constexpr std::string_view kNomeFantasia[] = {"NOMEFANTASIA"};
constexpr TabelaInfo kUnidadeProfInfo{.fb = kUnidadeProfSql,
                                      .exibicao = kUnidadeProfExibicao,
                                      .chaves = kUnidadeProfChaves,
                                      .descricoes = kNomeFantasia};

// ---- TUnidade_prof_espec --------------------------------------------------------------
constexpr std::string_view kUpeJuncoes =
    " FROM UNIDADE_PROF_ESPEC UPE LEFT JOIN CADUNI U ON U.CD_UNIDADE = UPE.CD_UNIDADE LEFT JOIN ESPECIALIDADES E ON "
    "E.CD_ESPEC = UPE.CD_ESPEC LEFT JOIN TU_CBO C ON C.CD_CBO = E.CD_CBO LEFT JOIN CADMEDICO M ON M.CD_MEDICO = "
    "UPE.CD_MEDICO ";
// AREA_UP is a typed null here, so statements that do not join CADUNI_PSF still return the column
// named in kUpeDescricoes. There is no trailing space because kUpeJuncoes begins with one.
constexpr std::string_view kUpe =
    "SELECT UPE.*, U.NOMEFANTASIA, M.NOME, E.ESPECIFICACAO, E.CD_CBO, C.DE_CBO, CAST(NULL AS VARCHAR(4)) AS AREA_UP";
// Lotations whose area is none of their unit's family-health areas.
constexpr std::string_view kUpeAreaUnidade =
    "SELECT UPE.*, U.NOMEFANTASIA, M.NOME, E.ESPECIFICACAO, E.CD_CBO, C.DE_CBO, UP.AREA AS AREA_UP";
// Supplies the UP alias that kUpeAreaUnidade selects from, and gives one row per area of the unit.
// Take a unit with areas 0001 and 0002. A lotation in 0003 differs from both and comes out twice,
// once with each AREA_UP. A lotation in 0002 differs from 0001, but the NOT EXISTS test drops it.
// A lotation without an area falls back to UP.AREA, which equals itself, and is left out; so is
// one whose unit has no areas, since the comparison with null is unknown.
constexpr std::string_view kUpePsf = "LEFT JOIN CADUNI_PSF UP ON UP.CD_UNIDADE = UPE.CD_UNIDADE ";
// A null FLG_ATIVO counts as active. The composed NOME becomes null if the specialty is not found,
// because || with a null operand gives null; the sort uses the professional's own name, not the
// composed text.
constexpr std::string_view kUpeOutros =
    "SELECT UPE.CD_UNIDADE, UPE.CD_MEDICO, UPE.CD_ESPEC, M.NOME||' - '||E.ESPECIFICACAO AS NOME FROM "
    "UNIDADE_PROF_ESPEC UPE LEFT JOIN CADMEDICO M ON M.CD_MEDICO = UPE.CD_MEDICO LEFT JOIN ESPECIALIDADES E ON "
    "E.CD_ESPEC = UPE.CD_ESPEC WHERE (UPE.CD_UNIDADE = :CD_UNIDADE) AND (UPE.CD_MEDICO <> :CD_MEDICO) AND "
    "(COALESCE(M.FLG_ATIVO, 'T') = 'T') ORDER BY M.NOME ";
// Statements 2, 5 and 6 narrow the search step by step: professional, then specialty in any unit,
// then the full key. Statement 8 finds lotations whose area and microarea are also held by a
// different professional; a second specialty of the same person does not count, and a null area or
// microarea matches nothing. Statements 10 and 12 apply the same area test, 12 merely naming the
// inner table P, and 11 and 13 share one text, so a change to kUpeOutros reaches both.
constexpr SqlTexto kUpeSql[] = {
    {0, {kUpe, kUpeJuncoes}},
    {1, {kUpe, kUpeJuncoes, " WHERE UPE.CD_MEDICO IS NULL"}},
    {2, {kUpe, kUpeJuncoes, " WHERE UPE.CD_MEDICO = :CD_MEDICO"}},
    {3,
     {"SELECT UPE.CD_UNIDADE, U.NOMEFANTASIA, UPE.CD_MEDICO, E.CD_ESPEC, E.ESPECIFICACAO, E.CD_CBO, C.DE_CBO, "
      "UPE.INE, UPE.AREA, UPE.MICROAREA FROM UNIDADE_PROF_ESPEC UPE LEFT JOIN CADUNI U ON U.CD_UNIDADE = "
      "UPE.CD_UNIDADE LEFT JOIN ESPECIALIDADES E ON E.CD_ESPEC = UPE.CD_ESPEC LEFT JOIN TU_CBO C ON C.CD_CBO = "
      "E.CD_CBO WHERE UPE.CD_UNIDADE = :CD_UNIDADE AND UPE.CD_MEDICO = :CD_MEDICO"}},
    {4,
     {"SELECT UPE.*, U.NOMEFANTASIA, E.ESPECIFICACAO, M.NOME, E.CD_CBO, C.DE_CBO, CAST(NULL AS VARCHAR(4)) AS "
      "AREA_UP",
      kUpeJuncoes, "WHERE UPE.CD_MEDICO = :CD_MEDICO"}},
    {5, {kUpe, kUpeJuncoes, "WHERE UPE.CD_MEDICO = :CD_MEDICO AND UPE.CD_ESPEC= :CD_ESPEC"}},
    {6,
     {kUpe, kUpeJuncoes,
      "WHERE UPE.CD_UNIDADE = :CD_UNIDADE AND UPE.CD_MEDICO = :CD_MEDICO AND UPE.CD_ESPEC= :CD_ESPEC"}},
    {7, {"SELECT DISTINCT CD_UNIDADE FROM UNIDADE_PROF_ESPEC WHERE CD_MEDICO = :CD_MEDICO "}},
    {8,
     {kUpe, kUpeJuncoes, "WHERE EXISTS (SELECT * FROM UNIDADE_PROF_ESPEC B ", "WHERE B.AREA = UPE.AREA ",
      "AND B.MICROAREA = UPE.MICROAREA ", "AND B.CD_MEDICO <> UPE.CD_MEDICO) "}},
    {9, {kUpe, kUpeJuncoes}},
    {10,
     {kUpeAreaUnidade, kUpeJuncoes, kUpePsf,
      "WHERE (COALESCE(UPE.AREA, UP.AREA) <> UP.AREA) AND NOT EXISTS (SELECT * FROM CADUNI_PSF WHERE CD_UNIDADE = "
      "UPE.CD_UNIDADE AND AREA = UPE.AREA) "}},
    {11, {kUpeOutros}},
    {12,
     {kUpeAreaUnidade, kUpeJuncoes, kUpePsf,
      "WHERE COALESCE(UPE.AREA, UP.AREA) <> UP.AREA AND NOT EXISTS (SELECT * FROM CADUNI_PSF P WHERE P.CD_UNIDADE = "
      "UPE.CD_UNIDADE AND P.AREA = UPE.AREA) "}},
    {13, {kUpeOutros}},
};
constexpr ColunaExibicao kUpeExibicao[] = {
    {"CD_UNIDADE", "Cód.Unidade", {}, true},
    {"CD_MEDICO", "Cód.Profissional", {}, true, 7},
    {"CD_ESPEC", "Cód.Especialidade", {}, true, 3},
};
constexpr std::string_view kUpeChaves[] = {"CD_UNIDADE", "CD_MEDICO", "CD_ESPEC"};
// Not every statement returns all of these: 3 has neither NOME nor AREA_UP, and 7 returns
// CD_UNIDADE alone.
constexpr std::string_view kUpeDescricoes[] = {"NOMEFANTASIA", "NOME", "ESPECIFICACAO", "CD_CBO", "DE_CBO", "AREA_UP"};
constexpr TabelaInfo kUpeInfo{
    .fb = kUpeSql, .exibicao = kUpeExibicao, .chaves = kUpeChaves, .descricoes = kUpeDescricoes};

// ---- TMedico_convenio ------------------------------------------------------------------
constexpr std::string_view kMedicoConvenio =
    "SELECT MC.*, C.NOME FROM MEDICO_CONVENIO MC LEFT JOIN CONVENIOS C ON C.CD_CONVENIO = MC.CD_CONVENIO ";
// Statement 3 uses the full key. Statement 4 adds the fee flag to it, so it returns that same row
// or nothing and can serve as a yes or no test; a null FLG_HONORARIO counts as no.
constexpr SqlTexto kMedicoConvenioSql[] = {
    {0, {kMedicoConvenio}},
    {1, {kMedicoConvenio, " WHERE MC.CD_MEDICO IS NULL"}},
    {2, {kMedicoConvenio, " WHERE MC.CD_MEDICO = :CD_MEDICO"}},
    {3, {kMedicoConvenio, " WHERE MC.CD_MEDICO = :CD_MEDICO AND MC.CD_CONVENIO = :CD_CONVENIO "}},
    {4,
     {kMedicoConvenio,
      " WHERE MC.CD_MEDICO = :CD_MEDICO AND MC.CD_CONVENIO = :CD_CONVENIO AND MC.FLG_HONORARIO = 'S'"}},
    {9, {kMedicoConvenio}},
};
constexpr ColunaExibicao kMedicoConvenioExibicao[] = {
    {"CD_MEDICO", "Cód.Profissional", {}, true, 7},
    {"CD_CONVENIO", "Cód.Convênio", {}, true},
};
constexpr std::string_view kMedicoConvenioChaves[] = {"CD_CONVENIO", "CD_MEDICO"};
// For this table NOME is the agreement's name from CONVENIOS; the professional's name is not
// joined.
constexpr std::string_view kNome[] = {"NOME"};
constexpr TabelaInfo kMedicoConvenioInfo{.fb = kMedicoConvenioSql,
                                         .exibicao = kMedicoConvenioExibicao,
                                         .chaves = kMedicoConvenioChaves,
                                         .descricoes = kNome};

// ---- TMedico_proced -------------------------------------------------------------------
constexpr std::string_view kMpDescricoes = "U.NOMEFANTASIA, E.ESPECIFICACAO, E.CD_CBO, P.NOME, SC.DE_CLASS";
// The classification is matched on service and class together; with the service alone, a procedure
// would be paired with every class of that service and its rows would multiply.
constexpr std::string_view kMpJuncoes =
    " FROM MEDICO_PROCED MP LEFT JOIN CADUNI U ON U.CD_UNIDADE = MP.CD_UNIDADE LEFT JOIN ESPECIALIDADES E ON "
    "E.CD_ESPEC = MP.CD_ESPEC LEFT JOIN CADPROCED P ON P.CD_PROCED = MP.CD_PROCED LEFT JOIN TU_SERV_CLASS SC ON "
    "SC.CD_SERVICO = MP.CD_SERVICO AND SC.CD_CLASS = MP.CD_CLASS ";
// The procedures of a professional in a unit and specialty, pre-marked 'S'.
constexpr std::string_view kMp3 = "SELECT DISTINCT CAST('S' AS VARCHAR(1)) AS FLG_OK, MP.*, M.FLG_ESCOLHER_PROC_PAD, ";
// Kept apart from kMpJuncoes because only statements 3 to 5 read a column of CADMEDICO,
// FLG_ESCOLHER_PROC_PAD. It uses the MP alias, so it must come after kMpJuncoes.
constexpr std::string_view kMp3Medico = "LEFT JOIN CADMEDICO M ON M.CD_MEDICO = MP.CD_MEDICO ";
// Fixes three of the four key columns and leaves CD_PROCED open, so the result is the list of
// procedures of one lotation.
constexpr std::string_view kMp3Filtro =
    "WHERE MP.CD_UNIDADE = :CD_UNIDADE AND MP.CD_MEDICO = :CD_MEDICO AND MP.CD_ESPEC = :CD_ESPEC ";
// In statement 4 the PROCEDIMENTO join and the opening-hours joins are independent: two matches in
// P1 and three different hour rows give six rows for one procedure. DISTINCT removes only rows
// equal in every column. Without an hours row, HR_INI and HR_FIM stay null while the holiday and
// Sunday flags become 'S'. Statement 5 returns CD_PROCED twice, from MP.* and from R, and the
// second is null when PREG_ODONTO has no row for the procedure.
constexpr SqlTexto kMpSql[] = {
    {0, {"SELECT MP.*, ", kMpDescricoes, kMpJuncoes}},
    {1, {"SELECT MP.*, ", kMpDescricoes, kMpJuncoes, " WHERE MP.CD_MEDICO IS NULL"}},
    {2, {"SELECT MP.*, ", kMpDescricoes, kMpJuncoes, " WHERE MP.CD_MEDICO = :CD_MEDICO"}},
    {3, {kMp3, kMpDescricoes, kMpJuncoes, kMp3Medico, kMp3Filtro}},
    {4,
     {kMp3, kMpDescricoes,
      ", P1.CD_TABELA AS CD_TABELA_1, P1.ID_PROCED AS ID_PROCED_1, P1.CD_PROCED AS CD_PROCED_1, PH.HR_INI, "
      "PH.HR_FIM, COALESCE(PH.FLG_FERIADO,'S') AS FLG_FERIADO, COALESCE(PH.FLG_DOMINGO,'S') AS FLG_DOMINGO",
      kMpJuncoes, kMp3Medico,
      "LEFT JOIN PROCEDIMENTO P1 ON P1.CD_UNIFICADA = MP.CD_PROCED LEFT JOIN PROCED_AMB PA ON PA.COD_AMB_CADPROCED "
      "= MP.CD_PROCED LEFT JOIN PREG_HORARIO PH ON PH.ID_PROCED = PA.ID_PROCED ",
      kMp3Filtro}},
    {5,
     {kMp3, kMpDescricoes,
      ", R.FLG_PERMANENTE, R.FLG_DECIDUO, R.FLG_SEXTANTE, R.FLG_ARCADA, R.FLG_BOCA, R.CD_PROCED", kMpJuncoes,
      kMp3Medico, "LEFT JOIN PREG_ODONTO R ON R.CD_PROCED = P.CD_PROCED ", kMp3Filtro}},
    {9, {"SELECT MP.*, ", kMpDescricoes, kMpJuncoes}},
};
constexpr ColunaExibicao kMpExibicao[] = {
    {"CD_UNIDADE", "Cód.Unidade", {}, true},
    {"CD_MEDICO", "Cód.Profissional", {}, true, 7},
    {"CD_ESPEC", "Cód.Especialidade", {}, true, 3},
    {"CD_PROCED", "Cód.Procedimento", {}, true, 11},
};
constexpr std::string_view kMpChaves[] = {"CD_UNIDADE", "CD_MEDICO", "CD_ESPEC", "CD_PROCED"};
// Plain column names, the same five that kMpDescricoes selects as SQL text; a column added to one
// belongs in the other too.
constexpr std::string_view kMpDescricoesFlags[] = {"NOMEFANTASIA", "ESPECIFICACAO", "CD_CBO", "NOME", "DE_CLASS"};
constexpr TabelaInfo kMpInfo{
    .fb = kMpSql, .exibicao = kMpExibicao, .chaves = kMpChaves, .descricoes = kMpDescricoesFlags};

// ---- TMedico_proced_convenio --------------------------------------------------------------
constexpr std::string_view kMpcJuncoes =
    " FROM MEDICO_PROCED_CONVENIO MPC LEFT JOIN CADUNI U ON U.CD_UNIDADE = MPC.CD_UNIDADE LEFT JOIN ESPECIALIDADES "
    "E ON E.CD_ESPEC = MPC.CD_ESPEC LEFT JOIN CONVENIOS C ON C.CD_CONVENIO = MPC.CD_CONVENIO LEFT JOIN PROCEDIMENTO "
    "P ON P.ID_PROCED = MPC.ID_PROCED ";
// P is PROCEDIMENTO here, reached through ID_PROCED, whereas in the MEDICO_PROCED statements P is
// CADPROCED, reached through CD_PROCED. The agreement's NOME is renamed CONVENIO.
constexpr std::string_view kMpc =
    "SELECT MPC.*, U.NOMEFANTASIA, E.ESPECIFICACAO, E.CD_CBO, P.DE_PROCED, C.NOME AS CONVENIO, C.CD_TAB_PROF";
// Statement 3 lists the procedures of one lotation under one agreement. It selects
// COD_AMB_CADPROCED, so DISTINCT cannot merge rows that differ in it: a procedure with two such
// codes appears twice. As in MEDICO_PROCED, absent hours leave the times null and turn the holiday
// and Sunday flags into 'S'.
constexpr SqlTexto kMpcSql[] = {
    {0, {kMpc, kMpcJuncoes}},
    {1, {kMpc, kMpcJuncoes, " WHERE MPC.CD_MEDICO IS NULL"}},
    {2, {kMpc, kMpcJuncoes, " WHERE MPC.CD_MEDICO = :CD_MEDICO"}},
    {3,
     {"SELECT DISTINCT CAST('S' AS VARCHAR(1)) AS FLG_OK, MPC.*, M.FLG_ESCOLHER_PROC_PAD, U.NOMEFANTASIA, "
      "E.ESPECIFICACAO, E.CD_CBO, P.CD_PROCED, P.DE_PROCED, PA.COD_AMB_CADPROCED, PH.HR_INI, PH.HR_FIM, "
      "COALESCE(PH.FLG_FERIADO,'S') AS FLG_FERIADO, COALESCE(PH.FLG_DOMINGO,'S') AS FLG_DOMINGO",
      kMpcJuncoes,
      "LEFT JOIN CADMEDICO M ON M.CD_MEDICO = MPC.CD_MEDICO LEFT JOIN PROCED_AMB PA ON PA.ID_PROCED = MPC.ID_PROCED "
      "LEFT JOIN PREG_HORARIO PH ON PH.ID_PROCED = P.ID_PROCED ",
      "WHERE MPC.CD_UNIDADE = :CD_UNIDADE AND MPC.CD_MEDICO = :CD_MEDICO AND MPC.CD_ESPEC = :CD_ESPEC AND "
      "MPC.CD_CONVENIO = :CD_CONVENIO "}},
    {9, {kMpc, kMpcJuncoes}},
};
constexpr ColunaExibicao kMpcExibicao[] = {
    {"CD_UNIDADE", {}, {}, true},     {"CD_MEDICO", {}, {}, true, 7}, {"CD_ESPEC", {}, {}, true, 3},
    {"CD_CONVENIO", {}, {}, true},    {"ID_PROCED", {}, {}, true},
};
// The agreement is part of the key, so the same procedure can be registered once for each
// agreement within a lotation.
constexpr std::string_view kMpcChaves[] = {"ID_PROCED", "CD_CONVENIO", "CD_ESPEC", "CD_MEDICO", "CD_UNIDADE"};
// Statement 3 spells out its own columns and returns neither CONVENIO nor CD_TAB_PROF.
constexpr std::string_view kMpcDescricoes[] = {"NOMEFANTASIA", "ESPECIFICACAO", "CD_CBO",
                                               "DE_PROCED",    "CONVENIO",      "CD_TAB_PROF"};
constexpr TabelaInfo kMpcInfo{
    .fb = kMpcSql, .exibicao = kMpcExibicao, .chaves = kMpcChaves, .descricoes = kMpcDescricoes};

// ---- TCaduni_habilitacao ---------------------------------------------------------------------
constexpr std::string_view kHabilitacao =
    "SELECT CH.*, H.DE_HABILITACAO FROM CADUNI_HABILITACAO CH LEFT JOIN TU_HABILITACAO H ON H.CD_HABILITACAO = "
    "CH.CD_HABILITACAO ";
// The left join keeps a unit's qualification even if its code is not in TU_HABILITACAO;
// DE_HABILITACAO is then null. Statement 2 lists a unit's qualifications, and 3 checks for a
// single one by full key.
constexpr SqlTexto kHabilitacaoSql[] = {
    {0, {kHabilitacao}},
    {1, {kHabilitacao, " WHERE CH.CD_UNIDADE IS NULL"}},
    {2, {kHabilitacao, " WHERE CH.CD_UNIDADE = :CD_UNIDADE"}},
    {3, {kHabilitacao, " WHERE CH.CD_UNIDADE = :CD_UNIDADE AND CH.CD_HABILITACAO = :CD_HABILITACAO "}},
    {9, {kHabilitacao}},
};
constexpr ColunaExibicao kHabilitacaoExibicao[] = {
    {"CD_UNIDADE", {}, {}, true},
    {"CD_HABILITACAO", {}, {}, true, 4},
};
constexpr std::string_view kHabilitacaoChaves[] = {"CD_HABILITACAO", "CD_UNIDADE"};
constexpr std::string_view kHabilitacaoDescricoes[] = {"DE_HABILITACAO"};
constexpr TabelaInfo kHabilitacaoInfo{.fb = kHabilitacaoSql,
                                      .exibicao = kHabilitacaoExibicao,
                                      .chaves = kHabilitacaoChaves,
                                      .descricoes = kHabilitacaoDescricoes};

// ---- TCaduni_psf ---------------------------------------------------------------------------------
constexpr std::string_view kPsf =
    "SELECT UP.*, U.NOMEFANTASIA, U.CNES FROM CADUNI_PSF UP LEFT JOIN CADUNI U ON U.CD_UNIDADE = UP.CD_UNIDADE ";
// Statement 3 searches by segment and area across units, so it can return several rows, and it
// brings FLG_AVISO_PSF instead of the unit's name and CNES. Statement 4 finds areas held by more
// than one unit: if units 5 and 8 both have segment 01, area 0003, both rows come out, while area
// 0003 in segment 02 is a different area. The sort is by unit name, so the rows of one clash need
// not be adjacent.
constexpr SqlTexto kPsfSql[] = {
    {0, {kPsf}},
    {1, {kPsf, " WHERE UP.CD_UNIDADE IS NULL"}},
    {2, {kPsf, " WHERE UP.CD_UNIDADE = :CD_UNIDADE"}},
    {3,
     {"SELECT PSF.*, U.FLG_AVISO_PSF FROM CADUNI_PSF PSF LEFT JOIN CADUNI U ON U.CD_UNIDADE = PSF.CD_UNIDADE WHERE "
      "PSF.SEGMENTO = :SEGMENTO AND PSF.AREA = :AREA "}},
    {4,
     {kPsf, "WHERE EXISTS(", "  SELECT * FROM CADUNI_PSF B ", "  WHERE B.SEGMENTO = UP.SEGMENTO ",
      "  AND B.AREA = UP.AREA ", "  AND B.CD_UNIDADE <> UP.CD_UNIDADE) ", "ORDER BY U.NOMEFANTASIA, UP.CD_UNIDADE "}},
    {9, {kPsf}},
};
constexpr ColunaExibicao kPsfExibicao[] = {
    {"CD_UNIDADE", {}, {}, true},
    {"SEGMENTO", {}, {}, true, 2},
    {"AREA", {}, {}, true, 4},
};
// All three columns are needed: a unit may hold several areas, and the key does not stop two units
// from holding the same one, which is what statement 4 looks for.
constexpr std::string_view kPsfChaves[] = {"CD_UNIDADE", "SEGMENTO", "AREA"};
constexpr std::string_view kPsfDescricoes[] = {"NOMEFANTASIA", "CNES"};
constexpr TabelaInfo kPsfInfo{
    .fb = kPsfSql, .exibicao = kPsfExibicao, .chaves = kPsfChaves, .descricoes = kPsfDescricoes};

// ---- TCaduni_ine ------------------------------------------------------------------------------------
constexpr std::string_view kIne = "SELECT * FROM CADUNI_INE ";
// The numbering differs from CADUNI_HABILITACAO and CADUNI_PSF: here 2 takes the unit and the INE,
// and 3 takes the unit alone. Statement 1 gets its empty result by comparing with -1 instead of
// null, which relies on no unit having that code.
constexpr SqlTexto kIneSql[] = {
    {0, {kIne}},
    {1, {kIne, " WHERE CD_UNIDADE = -1"}},
    {2, {kIne, " WHERE CD_UNIDADE = :CD_UNIDADE AND INE = :INE "}},
    {3, {kIne, " WHERE CD_UNIDADE = :CD_UNIDADE "}},
    {9, {kIne}},
};
constexpr ColunaExibicao kIneExibicao[] = {
    {"CD_UNIDADE", {}, {}, true},       {"INE", {}, {}, true, 10},          {"AREA", {}, {}, false, 4},
    {"DE_EQUIPE", {}, {}, false, 60},   {"SG_EQUIPE", {}, {}, false, 10},
};
constexpr std::string_view kIneChaves[] = {"INE", "CD_UNIDADE"};
// The SELECT has no joins, so there are no joined columns to name and descricoes keeps its
// default.
constexpr TabelaInfo kIneInfo{.fb = kIneSql, .exibicao = kIneExibicao, .chaves = kIneChaves};

// ---- TTelefones_uteis ----------------------------------------------------------------------------------
constexpr std::string_view kTelefones =
    "SELECT O.*, M.MUNICIPIO, M.UF, U.NOMEFANTASIA FROM TELEFONES_UTEIS O LEFT JOIN CADMUN M ON M.CD_MUNICIPIO = "
    "O.CD_MUNICIPIO LEFT JOIN CADUNI U ON U.CD_UNIDADE = O.CD_UNIDADE ";
// Both joins are left joins, so an entry without a municipality or unit is still listed, with null
// in the joined columns. CONT alone is the key, hence statement 2 finds one entry at most.
constexpr SqlTexto kTelefonesSql[] = {
    {0, {kTelefones}},
    {1, {kTelefones, " WHERE O.CONT IS NULL"}},
    {2, {kTelefones, " WHERE O.CONT = :CONT"}},
    {9, {kTelefones}},
};
// TEL uses the same mask as FONE in CADMEDICO. The CEP mask yields nine characters, five digits, a
// hyphen and three digits, which fits within the 10 given.
constexpr ColunaExibicao kTelefonesExibicao[] = {
    {"CONT", "CONT", {}, true},
    {"LUGAR", "LUGAR", {}, false, 60},
    {"TEL", "TEL", "!\\(99\\)#9999-9999;1;_", false, 15},
    {"CD_MUNICIPIO", "CD_MUNICIPIO", {}, false, 7},
    {"ENDERECO", "ENDERECO", {}, false, 60},
    {"NUMERO", "NUMERO", {}, false, 5},
    {"BAIRRO", "BAIRRO", {}, false, 30},
    {"CEP", "CEP", "99999\\-999;1;_", false, 10},
    {"FLG_LAB", "FLG_LAB"},
    {"CONSORCIO_TIPO", "CONSORCIO_TIPO", {}, false, 10},
    {"FLG_MOSTRAR_RECIBO_CONSORCIO", "FLG_MOSTRAR_RECIBO_CONSORCIO"},
    {"VLR_COTA_MENSAL", "Valor Cota Mensal"},
};
constexpr std::string_view kTelefonesChaves[] = {"CONT"};
constexpr std::string_view kTelefonesDescricoes[] = {"MUNICIPIO", "UF", "NOMEFANTASIA"};
constexpr TabelaInfo kTelefonesInfo{.fb = kTelefonesSql,
                                    .exibicao = kTelefonesExibicao,
                                    .chaves = kTelefonesChaves,
                                    .descricoes = kTelefonesDescricoes};

}  // namespace

// The info objects are constexpr, so they are ready before any code runs and last as long as the
// program; a table object with static storage in another translation unit can therefore be
// constructed without depending on initialisation order. Each class must receive the info of its
// own table, since the compiler would accept any of the ten.
TCadmedico::TCadmedico() : TClasseTabela(kCadmedicoInfo) {}
TUnidade_prof::TUnidade_prof() : TClasseTabela(kUnidadeProfInfo) {}
TUnidade_prof_espec::TUnidade_prof_espec() : TClasseTabela(kUpeInfo) {}
TMedico_convenio::TMedico_convenio() : TClasseTabela(kMedicoConvenioInfo) {}
TMedico_proced::TMedico_proced() : TClasseTabela(kMpInfo) {}
TMedico_proced_convenio::TMedico_proced_convenio() : TClasseTabela(kMpcInfo) {}
TCaduni_habilitacao::TCaduni_habilitacao() : TClasseTabela(kHabilitacaoInfo) {}
TCaduni_psf::TCaduni_psf() : TClasseTabela(kPsfInfo) {}
TCaduni_ine::TCaduni_ine() : TClasseTabela(kIneInfo) {}
TTelefones_uteis::TTelefones_uteis() : TClasseTabela(kTelefonesInfo) {}

}  // namespace tolv
