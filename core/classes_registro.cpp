/*
 * Describes six registry tables as constant data: health units, service classes, the classes
 * assigned to each unit, specialities, the municipality settings and agents. For each table a
 * TabelaInfo gathers the numbered statements, display entries and key columns, plus the joined
 * columns where the base query has them, and the constructor passes it to TClasseTabela. Most
 * statements are the base query followed by a filter, so a column added to the base reaches them
 * all at once. Statements with their own column list do not follow such a change. The same number
 * can mean different things in different tables, so a number must be read against its own list.
 */
#include "core/classes_registro.h"

namespace tolv {
namespace {

// ---- TCaduni ------------------------------------------------------------------
constexpr std::string_view kCaduni =
    "SELECT U.*, M.MUNICIPIO, M.UF AS ESTADO, M.UF, F.DESCRICAO AS FLUXO, P.DESCRICAO AS PRESTADOR, T.DESCRICAO AS "
    "TIPO, R.DESCRICAO AS TURNO, A.NOME AS AUDITOR, LI.DE_LEITO_SITUACAO AS DE_LEITO_SITU_APOS_INTER, "
    "LA.DE_LEITO_SITUACAO AS DE_LEITO_SITU_APOS_ALTA, UC.NOMEFANTASIA AS DE_UNIDADE_CADASTRO FROM CADUNI U LEFT JOIN "
    "CADMUN M ON M.CD_MUNICIPIO = U.CD_MUNICIPIO LEFT JOIN FLUXO F ON F.CD_FLUXO = U.CD_FLUXO LEFT JOIN TIPOPRESTADOR "
    "P ON P.CD_TIPOPREST = U.CD_TIPOPREST LEFT JOIN TIPOUNI T ON T.CD_TIPOUNI = U.CD_TIPOUNI LEFT JOIN TURNO R ON "
    "R.CD_TURNO = U.CD_TURNO LEFT JOIN CADMEDICO A ON A.CD_MEDICO = U.CD_AUDITOR LEFT JOIN LEITO_SITUACAO LI ON "
    "LI.CD_LEITO_SITUACAO = U.CD_LEITO_SITU_APOS_INTER LEFT JOIN LEITO_SITUACAO LA ON LA.CD_LEITO_SITUACAO = "
    "U.CD_LEITO_SITU_APOS_ALTA LEFT JOIN CADUNI UC ON UC.CD_UNIDADE = U.CD_UNIDADE_CADASTRO ";
// A null FLG_ATIVO counts as 'S', and the parameter value 'T' switches the filter off. For a unit
// with a null flag, 'S' matches, 'N' does not, and 'T' matches through the second half. A null
// parameter makes neither half true and returns nothing. The text starts with AND, so it can only
// follow an existing WHERE condition; statement 11, which has no other condition, spells the test
// out again, and the two must be kept equal.
constexpr std::string_view kCaduniFlgAtivo = " AND ((COALESCE(U.FLG_ATIVO, 'S') = :FLG_ATIVO) OR (:FLG_ATIVO = 'T'))";

// Statement 3 compares one value with both the key and CNES, so it can return several units, the
// highest CD_UNIDADE first; statement 4 looks at CNES alone. Statement 5 drops units whose CNES is
// null or at most 9999, counts a null FLG_ATIVO as active and adds CHK, 'S' on every row.
// Statements 6 and 8 compare the flag directly, so a unit with a null flag can appear in 5 but not
// in them. Statement 9 has a short column list here, without the joined names.
constexpr SqlTexto kCaduniSql[] = {
    {0, {kCaduni}},
    {1, {kCaduni, " WHERE U.CD_UNIDADE = -1"}},
    {2, {kCaduni, " WHERE U.CD_UNIDADE = :CD_UNIDADE"}},
    {3, {kCaduni, " WHERE U.CD_UNIDADE = :CNES OR U.CNES = :CNES ORDER BY U.CD_UNIDADE DESC"}},
    {4, {kCaduni, " WHERE U.CNES = :CNES"}},
    {5,
     {"SELECT CD_UNIDADE, NOMEFANTASIA, CNES, CAST('S' AS CHAR(1)) AS CHK FROM CADUNI WHERE (CNES > 9999) AND "
      "(COALESCE(FLG_ATIVO, 'S') = 'S') ORDER BY NOMEFANTASIA "}},
    {6,
     {"SELECT CD_UNIDADE, RAZAOSOCIAL,NOMEFANTASIA, CNES, CD_UNIDADE_CADASTRO FROM CADUNI WHERE (FLG_ATIVO='S') "}},
    {7, {"SELECT CD_AUDITOR, CD_UNIDADE_CADASTRO FROM CADUNI WHERE CD_UNIDADE = :CD_UNIDADE"}},
    {8,
     {"SELECT U.CD_UNIDADE, U.NOMEFANTASIA, U.CNES, U.CD_UNIDADE_CADASTRO FROM CADUNI U INNER JOIN USUARIO_UNIDADE UU ON "
      "UU.CD_UNIDADE = U.CD_UNIDADE WHERE (UU.CODIGO = :CODIGO) AND (U.FLG_ATIVO='S') ORDER BY U.NOMEFANTASIA "}},
    {9, {"SELECT CD_UNIDADE, RAZAOSOCIAL, NOMEFANTASIA, CNES, CD_UNIDADE_CADASTRO, FLG_ATIVO FROM CADUNI"}},
    {10, {kCaduni, " WHERE (U.NOMEFANTASIA LIKE :NOMEFANTASIA) ", kCaduniFlgAtivo}},
    {11, {kCaduni, " WHERE ((COALESCE(U.FLG_ATIVO, 'S') = :FLG_ATIVO) OR (:FLG_ATIVO = 'T'))"}},
};

// Members left out of a designated entry keep their defaults, so an entry with only a column name
// sets no title, mask or size of its own. The designators must follow the declaration order of
// ColunaExibicao, or the entry does not compile.
constexpr ColunaExibicao kCaduniExibicao[] = {
    {.coluna = "CD_UNIDADE"},
    {.coluna = "RAZAOSOCIAL", .tamanho = 80},
    {.coluna = "NOMEFANTASIA", .tamanho = 80},
    {.coluna = "CGC", .tamanho = 20},
    {.coluna = "LOGRADOURO", .tamanho = 60},
    {.coluna = "NUMERO", .tamanho = 10},
    {.coluna = "COMPLEMENTO", .tamanho = 60},
    {.coluna = "BAIRRO", .tamanho = 60},
    {.coluna = "TEL", .tamanho = 40},
    {.coluna = "CEP", .tamanho = 10},
    {.coluna = "CD_MUNICIPIO", .tamanho = 7},
    {.coluna = "UF", .tamanho = 2},
    {.coluna = "CD_TIPOPREST"},
    {.coluna = "CD_TIPOUNI"},
    {.coluna = "CD_TURNO"},
    {.coluna = "CD_FLUXO"},
    {.coluna = "NOMEBANCO", .tamanho = 20},
    {.coluna = "CONTACORRENTE", .tamanho = 15},
    {.coluna = "CONTRATO", .tamanho = 20},
    {.coluna = "DATAPUBLICACAO", .mascara = "!99/99/9999;1;_"},
    {.coluna = "DATAPREENCHIMENTO", .mascara = "!99/99/9999;1;_"},
    {.coluna = "CONSMEDICO", .tamanho = 2},
    {.coluna = "EQUIPODONT", .tamanho = 2},
    {.coluna = "SGESSO", .tamanho = 2},
    {.coluna = "SPEQCIR", .tamanho = 2},
    {.coluna = "SCIRAMB", .tamanho = 2},
    {.coluna = "AGENCIA", .tamanho = 5},
    {.coluna = "GESTOR", .tamanho = 60},
    {.coluna = "DIR", .tamanho = 60},
    {.coluna = "ENDERECODIR", .tamanho = 60},
    {.coluna = "CNES"},
    {.coluna = "CPF_PROF", .tamanho = 14},
    {.coluna = "CNS_PROF", .tamanho = 15},
    {.coluna = "CD_UNIDADE_CADASTRO"},
    {.coluna = "CPF_DIRETOR_CLINICO", .tamanho = 15},
    {.coluna = "CGC_PREST_SERV", .tamanho = 18},
    {.coluna = "CGC_MANTENEDORA", .tamanho = 18},
    {.coluna = "FIDESIVE"},
    {.coluna = "URGEMERG"},
    {.coluna = "ORGAOEMISSOR", .tamanho = 10},
    {.coluna = "ORGAOLOCAL", .tamanho = 7},
    {.coluna = "CD_AUDITOR", .tamanho = 7},
    {.coluna = "CD_LEITO_SITU_APOS_INTER"},
    {.coluna = "CD_LEITO_SITU_APOS_ALTA"},
    {.coluna = "FLG_BLOQUEIA_LEITO_INTER"},
    {.coluna = "CD_SMAR", .tamanho = 20},
    {.coluna = "EX_REQ_DIA_SOLIC"},
    {.coluna = "FLG_ATIVO", .tamanho = 1},
    {.coluna = "FLG_EXPORTA_ESUS_CDS", .tamanho = 1},
    {.coluna = "FLG_QUALIFAR", .tamanho = 1},
    {.coluna = "FLG_AVISO_PSF", .tamanho = 1},
    {.coluna = "FLG_ATENDE_CONVENIO", .tamanho = 1},
    {.coluna = "FLG_ESTOQUE_PUBLICO"},
};

// CD_UNIDADE is also what statement 2 filters on. Statement 1 uses the value -1 instead of a null
// test, so it stays empty only while no unit has the key -1.
constexpr std::string_view kCaduniChaves[] = {"CD_UNIDADE"};
// Each name is an output column that kCaduni takes from a joined table, so renaming an alias there
// means renaming it here. UF and ESTADO carry the same M.UF value under two names. The two bed
// situations come from LEITO_SITUACAO joined twice, as LI and LA, and DE_UNIDADE_CADASTRO from
// CADUNI joined to itself, which is why these need distinct aliases.
constexpr std::string_view kCaduniDescricoes[] = {
    "MUNICIPIO", "UF",    "ESTADO",  "FLUXO", "PRESTADOR", "TIPO", "TURNO", "AUDITOR", "DE_LEITO_SITU_APOS_INTER",
    "DE_LEITO_SITU_APOS_ALTA", "DE_UNIDADE_CADASTRO"};

// The arrays have static storage, so references to them stay valid for the whole run. bancos is
// not set and keeps its default.
constexpr TabelaInfo kCaduniInfo{.fb = kCaduniSql,
                                 .exibicao = kCaduniExibicao,
                                 .chaves = kCaduniChaves,
                                 .descricoes = kCaduniDescricoes};

// ---- TTu_serv_class -----------------------------------------------------------
constexpr std::string_view kServClass =
    "SELECT SC.*, S.DE_SERVICO FROM TU_SERV_CLASS SC  INNER JOIN TU_SERVICO S ON S.CD_SERVICO = SC.CD_SERVICO ";

// The INNER JOIN in the base query hides a class whose CD_SERVICO has no row in TU_SERVICO, in
// every statement of this list. Statement 2 needs both codes, because a class is identified only
// within its service; statement 3 gives all classes of one service. Statement 1 compares with the
// text '-1', as CD_SERVICO is a character code here, and stays empty while no service uses it.
constexpr SqlTexto kServClassSql[] = {
    {0, {kServClass}},
    {1, {kServClass, " WHERE SC.CD_SERVICO = '-1' "}},
    {2, {kServClass, " WHERE SC.CD_SERVICO = :CD_SERVICO AND SC.CD_CLASS = :CD_CLASS "}},
    {3, {kServClass, " WHERE SC.CD_SERVICO = :CD_SERVICO "}},
    {9, {kServClass}},
};

constexpr ColunaExibicao kServClassExibicao[] = {
    {.coluna = "CD_SERVICO", .obrigatorio = true, .tamanho = 3},
    {.coluna = "CD_CLASS", .obrigatorio = true, .tamanho = 3},
    {.coluna = "DE_CLASS", .tamanho = 150},
};

// The key is the pair: CD_CLASS alone may repeat under another service. The order differs from
// that of the WHERE in statement 2, which does not matter there because its parameters are named.
constexpr std::string_view kServClassChaves[] = {"CD_CLASS", "CD_SERVICO"};
constexpr std::string_view kServClassDescricoes[] = {"DE_SERVICO"};

constexpr TabelaInfo kServClassInfo{.fb = kServClassSql,
                                    .exibicao = kServClassExibicao,
                                    .chaves = kServClassChaves,
                                    .descricoes = kServClassDescricoes};

// ---- TCaduni_serv_class -------------------------------------------------------
constexpr std::string_view kUniServClass =
    "SELECT SC.*, S.DE_SERVICO, C.DE_CLASS  FROM CADUNI_SERV_CLASS SC  LEFT JOIN TU_SERVICO S ON S.CD_SERVICO = "
    "SC.CD_SERVICO  LEFT JOIN TU_SERV_CLASS C ON C.CD_SERVICO = SC.CD_SERVICO AND C.CD_CLASS = SC.CD_CLASS ";

// The filters go from wide to narrow: statement 3 gives everything assigned to a unit, 4 one
// service of that unit, and 2 a single assignment by its full key. The LEFT JOINs keep an
// assignment whose service or class is no longer registered, with a null description. The class is
// joined on both codes; joined on CD_CLASS alone, a code used by three services would turn one
// assignment into three rows.
constexpr SqlTexto kUniServClassSql[] = {
    {0, {kUniServClass}},
    {1, {kUniServClass, " WHERE SC.CD_UNIDADE = -1"}},
    {2,
     {kUniServClass,
      " WHERE SC.CD_UNIDADE = :CD_UNIDADE AND SC.CD_SERVICO = :CD_SERVICO AND SC.CD_CLASS = :CD_CLASS "}},
    {3, {kUniServClass, " WHERE SC.CD_UNIDADE = :CD_UNIDADE "}},
    {4, {kUniServClass, " WHERE SC.CD_UNIDADE = :CD_UNIDADE AND SC.CD_SERVICO = :CD_SERVICO "}},
    {9, {kUniServClass}},
};

// The three key columns are all required, since a row here is nothing more than a link between a
// unit and a class of a service. The sizes of 3 equal those in kServClassExibicao, and should
// change together with them.
constexpr ColunaExibicao kUniServClassExibicao[] = {
    {.coluna = "CD_UNIDADE", .obrigatorio = true},
    {.coluna = "CD_SERVICO", .obrigatorio = true, .tamanho = 3},
    {.coluna = "CD_CLASS", .obrigatorio = true, .tamanho = 3},
};

constexpr std::string_view kUniServClassChaves[] = {"CD_CLASS", "CD_SERVICO", "CD_UNIDADE"};
// Both descriptions are read through the joins and come from TU_SERVICO and TU_SERV_CLASS, not
// from the assignment row.
constexpr std::string_view kUniServClassDescricoes[] = {"DE_SERVICO", "DE_CLASS"};

constexpr TabelaInfo kUniServClassInfo{.fb = kUniServClassSql,
                                       .exibicao = kUniServClassExibicao,
                                       .chaves = kUniServClassChaves,
                                       .descricoes = kUniServClassDescricoes};

// ---- TEspecialidades ----------------------------------------------------------
constexpr std::string_view kEspec = "SELECT E.*, C.DE_CBO FROM ESPECIALIDADES E LEFT JOIN TU_CBO C ON C.CD_CBO = E.CD_CBO ";

// Statement 3 filters on the occupation code, which is not the key, so it can return several
// specialities. Statement 4 names ESPECIFICACAO without the E prefix; that works as long as TU_CBO
// has no column of the same name, otherwise the engine would find it ambiguous. Its parameter is a
// LIKE pattern, so text without wildcards matches only the whole value.
constexpr SqlTexto kEspecSql[] = {
    {0, {kEspec}},
    {1, {kEspec, " WHERE E.CD_ESPEC IS NULL"}},
    {2, {kEspec, " WHERE E.CD_ESPEC = :CD_ESPEC"}},
    {3, {kEspec, " WHERE E.CD_CBO = :CD_CBO"}},
    {4, {kEspec, " WHERE ESPECIFICACAO LIKE :ESPECIFICACAO "}},
    {9, {kEspec}},
};

constexpr ColunaExibicao kEspecExibicao[] = {
    {.coluna = "CD_ESPEC", .tamanho = 3},  // the key entry is not required here
    {.coluna = "ESPECIFICACAO", .tamanho = 40},
    {.coluna = "CD_CBO", .tamanho = 6},
    {.coluna = "DESCEXCLI"},
    {.coluna = "CD_TIPOFICHA", .tamanho = 3},
    {.coluna = "SEXO", .tamanho = 1},
    {.coluna = "IDADE_DE"},
    {.coluna = "IDADE_ATE"},
    {.coluna = "MSG_AGENDA", .tamanho = 500},
    {.coluna = "VIGENCIA"},
    {.coluna = "CD_TIPO_ATEND", .tamanho = 3},
};

constexpr std::string_view kEspecChaves[] = {"CD_ESPEC"};
// DE_CBO is null for a speciality whose CD_CBO is empty or unknown, because of the LEFT JOIN.
constexpr std::string_view kEspecDescricoes[] = {"DE_CBO"};

constexpr TabelaInfo kEspecInfo{
    .fb = kEspecSql, .exibicao = kEspecExibicao, .chaves = kEspecChaves, .descricoes = kEspecDescricoes};

// ---- TDadosMunicipios ---------------------------------------------------------
constexpr std::string_view kDados =
    "SELECT D.*, U.NOMEFANTASIA AS ESTOQUE, U2.NOMEFANTASIA AS INTERNA, S.DE_ENCA_STATUS, S1.DE_ENCA_STATUS AS "
    "DE_ENCA_STATUS_RESULTADO, S2.DE_ENCA_STATUS AS DE_STATUS_GUIA_AGENDADA, S3.DE_ENCA_STATUS AS "
    "DE_STATUS_INICIAL_GUIA, S4.DE_ENCA_STATUS AS DE_STATUS_AGENDA_EXCLUIDA, M.NOME AS MEDICO_FAT_SADT FROM "
    "DADOSMUNICIPIOS D LEFT JOIN CADUNI U ON U.CD_UNIDADE = D.CD_UNIDADE_ESTOQUE LEFT JOIN CADUNI U2 ON U2.CD_UNIDADE "
    "= D.CD_UNIDADE_INTERNA LEFT JOIN ENCA_STATUS S ON S.ID_ENCA_STATUS = D.ID_ENCA_STATUS LEFT JOIN ENCA_STATUS S1 ON "
    "S1.ID_ENCA_STATUS = D.ID_ENCA_STATUS_RESULTADO LEFT JOIN ENCA_STATUS S2 ON S2.ID_ENCA_STATUS = "
    "D.ID_STATUS_GUIA_AGENDADA LEFT JOIN ENCA_STATUS S3 ON S3.ID_ENCA_STATUS = D.ID_ENCA_STATUS_INICIAL LEFT JOIN "
    "ENCA_STATUS S4 ON S4.ID_ENCA_STATUS = D.ID_STATUS_GUIA_AGEND_EXC LEFT JOIN CADMEDICO M ON M.CD_MEDICO = "
    "D.CD_MEDICO_FAT_SADT ";

// Number 1 differs from the other tables of this file, where it asks for a key that should not
// exist and so gives an empty shape: here it returns real data. Statements 0, 5 and 9 do not
// filter on CONT. Statement 5 searches the name of the stock unit (alias U), so a row without
// CD_UNIDADE_ESTOQUE never matches. Statements 3 and 4 read a few columns without the nine joins,
// and a new column must be added to them by name.
constexpr SqlTexto kDadosSql[] = {
    {0, {kDados}},
    {1, {kDados, " WHERE D.CONT = 1"}},  // 1 and 2 both give the settings row
    {2, {kDados, " WHERE D.CONT = 1"}},
    {3, {"SELECT CLIENTE, ESTADO, CHAVE, CGC, SITE FROM DADOSMUNICIPIOS WHERE CONT = 1"}},
    {4,
     {"SELECT FLG_MOSTRAR_SITE1, FLG_MOSTRAR_SITE2, FLG_MOSTRAR_SITE3, FLG_MOSTRAR_SITE4, FLG_MOSTRAR_SITE5, "
      "FLG_MOSTRAR_SITE6, FLG_MOSTRAR_SITE7, FLG_MOSTRAR_SITE8, FLG_SITE_PADRAO FROM DADOSMUNICIPIOS WHERE CONT = 1"}},
    {5, {kDados, " WHERE U.NOMEFANTASIA LIKE :NOMEFANTASIA"}},
    {9, {kDados}},
};

// Where an entry has both a mask and a size, the size must hold the masked text. The CGC pattern
// takes 2+1+3+1+3+1+4+1+2 = 18 characters, exactly its size of 18. The telephone pattern takes 5
// for the bracketed code and 9 for the number, 14 of its 15. The leading "!" is a directive and
// takes no position. Widening a mask therefore means checking the size beside it.
constexpr ColunaExibicao kDadosExibicao[] = {
    {.coluna = "CONT", .obrigatorio = true},
    {.coluna = "CLIENTE", .tamanho = 70},
    {.coluna = "MUNICIPIO", .tamanho = 50},
    {.coluna = "ENDERECO", .tamanho = 50},
    {.coluna = "BAIRRO", .tamanho = 30},
    {.coluna = "CEP", .mascara = "99999\\-999;1;_", .tamanho = 10},
    {.coluna = "ESTADO", .tamanho = 2},
    {.coluna = "FONE", .mascara = "!\\(999\\)9999-9999;1;_", .tamanho = 15},
    {.coluna = "FAX", .mascara = "!\\(999\\)9999-9999;1;_", .tamanho = 15},
    {.coluna = "CGC", .mascara = "!99.999.999/9999-99;1;_", .tamanho = 18},
    {.coluna = "SITE", .tamanho = 50},
    {.coluna = "EMAIL", .tamanho = 50},
    {.coluna = "BRASAO"},
    {.coluna = "CHAVE", .tamanho = 30},
    {.coluna = "FA_IMP"},
    {.coluna = "FLAG_ARREDONDA_EXAME"},
    {.coluna = "FLAG_ATU_HORA_FA"},
    {.coluna = "FLAG_BLOQUEAR_MEDICAMENTOS"},
    {.coluna = "SENHA_LIBERAR_MED", .tamanho = 15},
    {.coluna = "FLAG_RETORNO_1"},
    {.coluna = "FLAG_RETORNO_2"},
    {.coluna = "FLAG_RETORNO_3"},
    {.coluna = "FLAG_AGENDA_TIPO_HORA"},
    {.coluna = "BACKUP", .mascara = "!99/99/9999;1;_"},
    {.coluna = "FLG_CADSOCIAL_ACENTOS"},
    {.coluna = "FLG_LOTE_AUTOMATICO", .tamanho = 1},
    {.coluna = "CD_UNIDADE_ESTOQUE"},
    {.coluna = "FLG_SALDO_NA_DATA"},
    {.coluna = "CD_UNIDADE_INTERNA"},
    {.coluna = "BACKUP_HORA", .mascara = "!99:99;1;_"},
    {.coluna = "FLG_FAR_CARENCIA"},
    {.coluna = "FLG_FAR_CONTROLE_LOTE"},
    {.coluna = "FLG_BLOCK_FARMA"},
    {.coluna = "DT_BLOCK_FARMA_INI", .mascara = "!99/99/9999;1;_"},
    {.coluna = "DT_BLOCK_FARMA_FIM", .mascara = "!99/99/9999;1;_"},
    {.coluna = "QTD_BLOCK_FARMA"},
    {.coluna = "CONNECTION_TIMEOUT"},
    {.coluna = "FLG_RECUPERA_REQUISICAO", .tamanho = 1},
    {.coluna = "FLG_CNS_BPI", .tamanho = 1},
    {.coluna = "FLG_REPLICA_USOMUN", .tamanho = 1},
    {.coluna = "PRONTUARIO_SISAIH", .tamanho = 20},
    {.coluna = "ID_STATUS_GUIA_AGENDADA"},
    {.coluna = "WS_DATA", .mascara = "!99/99/9999;1;_"},
    {.coluna = "WS_REF", .tamanho = 7},
    {.coluna = "WS_LOCATION", .tamanho = 200},
    {.coluna = "FLAG_BLOQUEAR_MUNICIPIO"},
    {.coluna = "FLAG_AGENDA_FA"},
    {.coluna = "FLAG_AC_UNIDADE"},
    {.coluna = "FLAG_ORDEM_FA"},
    {.coluna = "ID_ENCA_STATUS"},
    {.coluna = "ID_ENCA_STATUS_RESULTADO"},
    {.coluna = "FLG_LIBERA_SADT", .tamanho = 1},
    {.coluna = "FLG_OBRIGA_TIPOATEND_FA", .tamanho = 1},
    {.coluna = "FLG_OBRIGA_TIPOLANCTO", .tamanho = 1},
    {.coluna = "FLG_AGENDAR_OUTRA_UNIDADE", .tamanho = 1},
    {.coluna = "LAB_REQ_DIA"},
    {.coluna = "LAB_EXA_DIA_GERAL"},
    {.coluna = "LAB_REQ_DIA_SOLIC"},
    {.coluna = "LAB_EXA_DIA_DOM"},
    {.coluna = "LAB_EXA_DIA_SEG"},
    {.coluna = "LAB_EXA_DIA_TER"},
    {.coluna = "LAB_EXA_DIA_QUA"},
    {.coluna = "LAB_EXA_DIA_QUI"},
    {.coluna = "LAB_EXA_DIA_SEX"},
    {.coluna = "LAB_EXA_DIA_SAB"},
    {.coluna = "FLG_USAR_PAINEL", .tamanho = 1},
    {.coluna = "FLG_MOSTRAR_SITE1", .tamanho = 1},
    {.coluna = "FLG_MOSTRAR_SITE2", .tamanho = 1},
    {.coluna = "FLG_MOSTRAR_SITE3", .tamanho = 1},
    {.coluna = "FLG_MOSTRAR_SITE4", .tamanho = 1},
    {.coluna = "FLG_MOSTRAR_SITE5", .tamanho = 1},
    {.coluna = "FLG_MOSTRAR_SITE6", .tamanho = 1},
    {.coluna = "FLG_MOSTRAR_SITE7", .tamanho = 1},
    {.coluna = "FLG_MOSTRAR_SITE8", .tamanho = 1},
    {.coluna = "FLG_MOSTRAR_SITE9", .tamanho = 1},
    {.coluna = "FLG_MOSTRAR_SITE10", .tamanho = 1},
    {.coluna = "FLG_SITE_PADRAO"},
    {.coluna = "FLG_CD_INTERNACAO", .tamanho = 1},
    {.coluna = "FLG_LOTE_0", .tamanho = 1},
    {.coluna = "FLG_BLOQUEIO_COMPETENCIA", .tamanho = 1},
    {.coluna = "FLG_GUIA_UNIDADE", .tamanho = 1},
    {.coluna = "ID_ENCA_STATUS_INICIAL"},
    {.coluna = "FLG_GUIA_REGULACAO", .tamanho = 1},
    {.coluna = "FLG_SOMENTE_CONFERIDO", .tamanho = 1},
    {.coluna = "FLG_CIND_FORCA_ANAMNESE", .tamanho = 1},
    {.coluna = "FLG_CIND_FORCA_CONDUTA", .tamanho = 1},
    {.coluna = "FLG_CIND_FORCA_CID", .tamanho = 1},
    {.coluna = "FLG_CODO_FORCA_ANAMNESE", .tamanho = 1},
    {.coluna = "FLG_CODO_FORCA_CONDUTA", .tamanho = 1},
    {.coluna = "FLG_CODO_FORCA_CID", .tamanho = 1},
    {.coluna = "FLG_CSOC_FORCA_ANAMNESE", .tamanho = 1},
    {.coluna = "FLG_CSOC_FORCA_CONDUTA", .tamanho = 1},
    {.coluna = "FLG_CPERMITE_REABRIR_CONSULTA", .tamanho = 1},
    {.coluna = "FLG_HISTORICO_FA", .tamanho = 1},
    {.coluna = "FLG_VIAGEM_NOME_ACOMP", .tamanho = 1},
    {.coluna = "FLG_PRONT_FISICO", .tamanho = 1},
    {.coluna = "FLG_ESTOQUE_RECEITA", .tamanho = 1},
    {.coluna = "FLG_PAINEL_SIMPLES", .tamanho = 1},
    {.coluna = "SENHA_LIBERAR_ENCA", .tamanho = 15},
    {.coluna = "FLG_FORCA_PRIMEIRO", .tamanho = 1},
    {.coluna = "FLG_FAP_FORA_CONSULTORIO", .tamanho = 1},
    {.coluna = "FLG_ALTERA_CD_MEDICO", .tamanho = 1},
    {.coluna = "FLG_BLOQUEAR_MUNICIPIO_AGENDA", .tamanho = 1},
    {.coluna = "FLG_CGER_ESUS", .tamanho = 1},
    {.coluna = "CNS_USUARIO", .tamanho = 100},
    {.coluna = "CNS_SENHA", .tamanho = 100},
    {.coluna = "FLG_BLOQUEAR_GESTANTE", .tamanho = 1},
    {.coluna = "FLG_BLOQUEAR_HORA_FA", .tamanho = 1},
    {.coluna = "NOVO_SERVIDOR", .tamanho = 50},
    {.coluna = "FLG_FALTA_AGENDA", .tamanho = 1},
    {.coluna = "SENHA_LIBERAR_LABO", .tamanho = 15},
    {.coluna = "FLG_CONFIRMAR_TRANSF", .tamanho = 1},
    {.coluna = "FLG_CONFIRMAR_OBS", .tamanho = 1},
    {.coluna = "SENHA_LIBERAR_AGENDA", .tamanho = 15},
    {.coluna = "FLG_AGETRANSP_TIPO", .tamanho = 1},
    {.coluna = "AGT_CD_MOTORISTA"},
    {.coluna = "AGT_CD_VEICULO"},
    {.coluna = "FLG_AGC_DUPLICIDADE", .tamanho = 1},
    {.coluna = "FLG_AGC_FUTURO", .tamanho = 1},
    {.coluna = "FLG_AGC_FALTA", .tamanho = 1},
    {.coluna = "FLG_TRANSF_USUARIO", .tamanho = 1},
    {.coluna = "FLG_FATURA_SADT", .tamanho = 1},
    {.coluna = "CD_MEDICO_FAT_SADT", .tamanho = 7},
    {.coluna = "FLG_FA_TISS", .tamanho = 1},
    {.coluna = "FLG_VIAGEM_UNIDADE", .tamanho = 1},
    {.coluna = "FLG_VALIDAR_LOTACAO", .tamanho = 1},
    {.coluna = "CD_MEDICO_AUTO", .tamanho = 1},
};

constexpr std::string_view kDadosChaves[] = {"CONT"};
// Five of these names come from ENCA_STATUS, joined once per status column as S and S1 to S4. The
// name does not always follow its code column: DE_STATUS_INICIAL_GUIA belongs to
// ID_ENCA_STATUS_INICIAL, and DE_STATUS_AGENDA_EXCLUIDA to ID_STATUS_GUIA_AGEND_EXC. ESTOQUE and
// INTERNA are unit names from CADUNI, joined twice. A status that is not set leaves its
// description null.
constexpr std::string_view kDadosDescricoes[] = {
    "ESTOQUE", "INTERNA", "DE_ENCA_STATUS", "DE_ENCA_STATUS_RESULTADO", "DE_STATUS_GUIA_AGENDADA",
    "DE_STATUS_AGENDA_EXCLUIDA", "DE_STATUS_INICIAL_GUIA", "MEDICO_FAT_SADT"};

constexpr TabelaInfo kDadosInfo{
    .fb = kDadosSql, .exibicao = kDadosExibicao, .chaves = kDadosChaves, .descricoes = kDadosDescricoes};

// ---- TAgentes -----------------------------------------------------------------
constexpr std::string_view kAgentes = "SELECT * FROM AGENTES";

// With an empty search text the pattern of statement 3 becomes "%%", which returns every agent
// whose NOME is not null. None of the statements sorts, so the order of the rows is up to the
// engine.
constexpr SqlTexto kAgentesSql[] = {
    {0, {kAgentes}},
    {1, {kAgentes, " WHERE CD_AGENTE IS NULL"}},
    {2, {kAgentes, " WHERE CD_AGENTE = :CD_AGENTE"}},
    // The agent registry's name search: NOME is "%" + the text + "%".
    {3, {kAgentes, " WHERE NOME LIKE :NOME"}},
    {9, {kAgentes}},
};

// The only entries in this file that carry titles; the accented letters are stored as written, so
// the encoding of the source has to be preserved.
constexpr ColunaExibicao kAgentesExibicao[] = {
    {.coluna = "CD_AGENTE", .titulo = "Código", .obrigatorio = true, .tamanho = 2},
    {.coluna = "NOME", .titulo = "Nome", .tamanho = 60},
    {.coluna = "MICROAREA", .titulo = "Micro-área", .tamanho = 2},
    {.coluna = "AREA", .titulo = "Área", .tamanho = 4},
};

constexpr std::string_view kAgentesChaves[] = {"CD_AGENTE"};

// The base query has no joins, so there are no descriptions to list and that member keeps its
// default.
constexpr TabelaInfo kAgentesInfo{.fb = kAgentesSql, .exibicao = kAgentesExibicao, .chaves = kAgentesChaves};

}  // namespace

// Each class must receive the TabelaInfo of its own table. All of them have the same type, so a
// mix-up would compile and only show at run time, as statements and keys of another table.
TCaduni::TCaduni() : TClasseTabela(kCaduniInfo) {}
TTu_serv_class::TTu_serv_class() : TClasseTabela(kServClassInfo) {}
TCaduni_serv_class::TCaduni_serv_class() : TClasseTabela(kUniServClassInfo) {}
TEspecialidades::TEspecialidades() : TClasseTabela(kEspecInfo) {}
TDadosMunicipios::TDadosMunicipios() : TClasseTabela(kDadosInfo) {}
TAgentes::TAgentes() : TClasseTabela(kAgentesInfo) {}

}  // namespace tolv
