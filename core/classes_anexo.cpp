/*
 * Describes three tables of attached documents as constant data: numbered statements, display
 * entries, keys and, for DOCUMENTO_ANEXO, the computed columns. Each constructor passes its own
 * TabelaInfo to TClasseTabela. TAnexos differs from the other two in matching dataset fields to
 * display entries itself. DOCUMENTO_ANEXO and ANEXOS both use ID_ANEXO as key, but no statement
 * joins them.
 */
#include "core/classes_anexo.h"

#include <cctype>

#include "framework/data/client_dataset.h"

namespace tolv {
namespace {

// ---- DOCUMENTO_ANEXO ----
constexpr std::string_view kDoc =
    "SELECT DA.*, CASE WHEN R.RX_REQ_NUMERO IS NULL THEN T.DE_TIPO_ANEXO ELSE 'RADIOLOGIA' END AS DE_TIPO_ANEXO, "
    "CASE WHEN R.RX_REQ_NUMERO IS NULL THEN DA.OBSERVACAO ELSE 'DATA: '||R.DT_REQ||' -> REQ: '||R.RX_REQ_NUMERO||' "
    "OBS: '||DA.OBSERVACAO END AS OBS FROM DOCUMENTO_ANEXO DA LEFT JOIN TIPO_ANEXO T ON T.ID_TIPO_ANEXO = "
    "DA.ID_TIPO_ANEXO LEFT JOIN RX_REQUISICAO R ON R.CD_UNIDADE = DA.CD_UNIDADE AND R.RX_REQ_NUMERO = "
    "DA.RX_REQ_NUMERO ";
// Puts the newest first, with ID_ANEXO settling rows that share a DT_ANEXOU. It has no leading
// blank, so the piece before it must end with one, as in statement 3.
constexpr std::string_view kOrdem = "ORDER BY DA.DT_ANEXOU DESC, DA.ID_ANEXO DESC";
// Statements 8 and 11 bypass kDoc, so they do not join in DE_TIPO_ANEXO or compute OBS, and add a
// null ASSINATURA blob column instead. Statement 7 finds a document by its own NMATRICULA or by
// that of the linked RX_REQUISICAO row, while statement 3 looks only at the document's own.
constexpr SqlTexto kDocSql[] = {
    {0, {kDoc}},
    {1, {kDoc, " WHERE DA.ID_ANEXO IS NULL"}},
    {2, {kDoc, " WHERE DA.ID_ANEXO = :ID_ANEXO"}},
    {3, {kDoc, " WHERE DA.NMATRICULA = :NMATRICULA ", kOrdem}},
    {4, {kDoc, " WHERE DA.CD_PROF = :CD_PROF"}},
    {5, {kDoc, " WHERE DA.CD_ZOO = :CD_ZOO"}},
    {6, {kDoc, " WHERE DA.CD_UNIDADE = :CD_UNIDADE ", "AND DA.RX_REQ_NUMERO = :RX_REQ_NUMERO "}},
    {7, {kDoc, " WHERE (DA.NMATRICULA = :NMATRICULA OR R.NMATRICULA = :NMATRICULA) ",
         "ORDER BY DA.DT_ANEXOU DESC, DA.ID_ANEXO DESC "}},
    {8, {"SELECT DA.*, CAST(NULL AS BLOB SUB_TYPE 0 SEGMENT SIZE 1024) AS ASSINATURA FROM DOCUMENTO_ANEXO DA WHERE "
         "DA.CD_PROF IS NOT NULL"}},
    {9, {kDoc}},
    {10, {kDoc, " WHERE DA.CD_RX_PROF = :CD_RX_PROF"}},
    {11, {"SELECT DA.*, CAST(NULL AS BLOB SUB_TYPE 0 SEGMENT SIZE 1024) AS ASSINATURA FROM DOCUMENTO_ANEXO DA WHERE "
          "DA.CD_RX_PROF IS NOT NULL"}},
    {12, {kDoc, " WHERE DA.CD_UNIDADE = :CD_UNIDADE ", "AND DA.FM_REQ_ANO = :FM_REQ_ANO ",
          "AND DA.FM_REQ_NUMERO = :FM_REQ_NUMERO "}},
    {13, {kDoc, " WHERE DA.CD_UNIDADE = :CD_UNIDADE ", "AND DA.CD_VISITA = :CD_VISITA"}},
    {14, {kDoc, " WHERE DA.FM_CONTROLE = :FM_CONTROLE ", "ORDER BY DA.ID_ANEXO DESC"}},
    {15, {kDoc, " WHERE DA.CD_ESTABELECIMENTO = :CD_ESTABELECIMENTO"}},
    {16, {kDoc, " WHERE DA.ID_GUIA_ENCA = :ID_GUIA_ENCA"}},
    {17, {kDoc, " WHERE DA.ID_INTERNACAO = :ID_INTERNACAO"}},
};
// The values are positional: column, title, mask, required, size. Title and mask are both text, so
// swapping them would still compile.
constexpr ColunaExibicao kDocExib[] = {
    {"ID_ANEXO", "", "", true, 0},      {"NMATRICULA", "", "", false, 0},
    {"DT_ANEXOU", "", "!99/99/9999;1;_", false, 0},
    {"ID_TIPO_ANEXO", "", "", false, 0}, {"CD_PROF", "", "", false, 0},
    {"NUMERO", "", "", false, 20},      {"PAGINA", "", "", false, 0},
    {"VALOR", "", "", false, 0},        {"OBSERVACAO", "", "", false, 200},
    {"FLAG_DIGITAL", "", "", false, 1},
};
constexpr std::string_view kDocChaves[] = {"ID_ANEXO"};
// These names must stay equal to the column names that kDoc gives its two CASE expressions.
constexpr std::string_view kDocDescr[] = {"DE_TIPO_ANEXO", "OBS"};
constexpr TabelaInfo kDocInfo{.fb = kDocSql, .exibicao = kDocExib, .chaves = kDocChaves, .descricoes = kDocDescr};

// ---- ANEXOS ----
constexpr std::string_view kAnexos = "SELECT * FROM ANEXOS";
// In statement 3 the placeholder has to be replaced as text, because a bound parameter would stand
// for a single key. An empty list would leave "IN ()", which is not valid SQL.
constexpr SqlTexto kAnexosSql[] = {
    {0, {kAnexos}},
    {1, {kAnexos, " WHERE ID_ANEXO IS NULL"}},
    {2, {kAnexos, " WHERE ID_ANEXO = :ID_ANEXO"}},
    // The caller replaces ":ID_ANEXO" with a list of keys of its own documents.
    {3, {kAnexos, " WHERE ID_ANEXO IN (:ID_ANEXO)"}},
    {9, {kAnexos}},
};
constexpr ColunaExibicao kAnexosExib[] = {
    {"ID_ANEXO", "", "", true, 0},
    {"ANEXO", "", "", false, 0},
    {"AJUSTAR", "", "", false, 0},
    {"CENTRALIZAR", "", "", false, 0},
};
constexpr std::string_view kAnexosChaves[] = {"ID_ANEXO"};
constexpr TabelaInfo kAnexosInfo{.fb = kAnexosSql, .exibicao = kAnexosExib, .chaves = kAnexosChaves};

// ---- TIPO_ANEXO ----
constexpr std::string_view kTipo = "SELECT * FROM TIPO_ANEXO";
// Statements 3 and 4 hold the same text, so a change to the 'P' filter under one number does not
// reach the other.
constexpr SqlTexto kTipoSql[] = {
    {0, {kTipo}},
    {1, {kTipo, " WHERE ID_TIPO_ANEXO IS NULL"}},
    {2, {kTipo, " WHERE ID_TIPO_ANEXO = :ID_TIPO_ANEXO"}},
    {3, {kTipo, " WHERE FLAG_ORIGEM = 'P'"}},
    {4, {kTipo, " WHERE FLAG_ORIGEM = 'P'"}},
    // The type registry's name search (a LIKE pattern the caller builds).
    {5, {kTipo, " WHERE DE_TIPO_ANEXO LIKE :DE_TIPO_ANEXO"}},
    {9, {kTipo}},
};
constexpr ColunaExibicao kTipoExib[] = {
    {"ID_TIPO_ANEXO", "", "", true, 0},
    {"DE_TIPO_ANEXO", "", "", false, 40},
    {"FLAG_ORIGEM", "", "", false, 1},
};
constexpr std::string_view kTipoChaves[] = {"ID_TIPO_ANEXO"};
constexpr TabelaInfo kTipoInfo{.fb = kTipoSql, .exibicao = kTipoExib, .chaves = kTipoChaves};

}  // namespace

TDocumento_anexo::TDocumento_anexo() : TClasseTabela(kDocInfo) {}
TTipo_anexo::TTipo_anexo() : TClasseTabela(kTipoInfo) {}
TAnexos::TAnexos() : TClasseTabela(kAnexosInfo) {}

// Goes through the dataset's field definitions and applies the entry of the same name. Fields
// without an entry and entries without a field are passed over, and a dataset with no definitions
// is left untouched.
void TAnexos::SetFieldsProperties(fw::data::ClientDataSet& CDS) const {
    const size_t count = CDS.FieldDefs().size();
    for (size_t i = 0; i < count; ++i) {
        // Works on a copy, so the definition keeps its own spelling: "Id_Anexo" is compared, and
        // passed on, as "ID_ANEXO".
        std::string name = CDS.FieldDefs()[i].name;
        for (auto& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        for (const auto& e : kAnexosExib)
            if (e.coluna == name) AplicaExibicao(CDS, name, e);
    }
}

// Throws on every call, so display settings for this table have to go through SetFieldsProperties.
void TAnexos::SetFieldProperty(fw::data::ClientDataSet&, std::string_view, std::string_view) const {
    throw AbstractError();
}

}  // namespace tolv
