/*
 * Describes the establishments, the people responsible for them and the two link tables that tie
 * an establishment to its activities and to those people. As with the other table classes,
 * constants carry the selects, display columns and keys, and the constructors pass them to
 * TClasseTabela. The link tables are read by establishment, which returns a list, or by the full
 * pair, which returns one link. Only the establishment class adds behaviour: it takes the display
 * settings of some joined columns from the classes of the tables they come from.
 */
#include "inspection/classes/classes_zq_estabelecimento.h"

#include <cctype>

#include "core/classes_endereco.h"
#include "framework/data/client_dataset.h"

namespace tolv {
namespace {

// Fourteen digits and four separators make 18 characters, which fit the 20 given to the CNPJ
// columns below.
constexpr std::string_view kMascaraCnpj = "!99.999.999/9999-99;1;_";
constexpr std::string_view kMascaraCpf = "!999.999.999-99;1;_";
constexpr std::string_view kMascaraData = "!99/99/9999;1;_";
// Each doubled backslash is a single one in the mask, where it marks the parenthesis as literal.
// (999)9999-9999 takes 14 characters, the tamanho of TEL and FAX.
constexpr std::string_view kMascaraTelefone = "!\\(999\\)9999-9999;1;_";

// ---- ZQ_ESTABELECIMENTO ------------------------------------------------------
constexpr std::string_view kEstabBase =
    "SELECT E.*, M.MUNICIPIO, M.UF, B.DESCRICAO AS BAIRRO, A.EF_DESCRI, N.NJ_DESCRI FROM ZQ_ESTABELECIMENTO E "
    "LEFT JOIN CADMUN M ON M.CD_MUNICIPIO=E.CD_MUNICIPIO LEFT JOIN REGIAO B ON B.CD_BAIRRO=E.CD_BAIRRO "
    "LEFT JOIN ZQ_TBESEA A ON A.EF_CODIGO=E.CD_ESFERA_ADMINISTRATIVA "
    "LEFT JOIN ZQ_TBESNJ N ON N.NJ_CODIGO=E.CD_NATUREZA_JURIDICA ";
// Text 3 finds an establishment by either document. A null parameter matches nothing in SQL, so
// with CNPJ null only the CPF decides. An empty text is different where the database tells it from
// null: it would match each row that stores an empty document.
constexpr SqlTexto kEstabSql[] = {
    {0, {kEstabBase}},
    {1, {kEstabBase, " WHERE E.CD_ESTABELECIMENTO IS NULL"}},
    {2, {kEstabBase, " WHERE E.CD_ESTABELECIMENTO = :CD_ESTABELECIMENTO"}},
    {3, {kEstabBase, " WHERE E.CNPJ=:CNPJ OR E.CPF=:CPF "}},
    {9, {kEstabBase}},
};
// Only columns of the table itself are listed. The joined MUNICIPIO, UF and BAIRRO have no entry
// here, which is why SetFieldsProperties below sends them to other classes.
constexpr ColunaExibicao kEstabExibicao[] = {
    {.coluna = "CD_ESTABELECIMENTO", .titulo = "Código", .obrigatorio = true},
    {.coluna = "FLG_FISICA_JURIDICA", .titulo = "Física/Jurídica"},
    {.coluna = "RAZAO_SOCIAL", .titulo = "Razão Social", .tamanho = 80},
    {.coluna = "NOME_FANTASIA", .titulo = "Nome / Nome Fantasia", .tamanho = 80},
    {.coluna = "CNPJ", .titulo = "CNPJ", .mascara = kMascaraCnpj, .tamanho = 20},
    {.coluna = "CPF", .titulo = "CPF", .mascara = kMascaraCpf, .tamanho = 16},
    {.coluna = "ENDERECO", .titulo = "Endereço", .tamanho = 50},
    {.coluna = "NUMERO", .titulo = "Número", .tamanho = 5},
    {.coluna = "COMPLEMENTO", .titulo = "Complemento", .tamanho = 20},
    {.coluna = "CD_BAIRRO", .titulo = "Código Bairro", .tamanho = 5},
    {.coluna = "CEP", .titulo = "CEP", .mascara = "99999\\-999;1;_", .tamanho = 10},
    {.coluna = "CD_MUNICIPIO", .titulo = "Código Município", .tamanho = 7},
    {.coluna = "TEL", .titulo = "Telefone", .mascara = kMascaraTelefone, .tamanho = 14},
    {.coluna = "FAX", .titulo = "Fax", .mascara = kMascaraTelefone, .tamanho = 14},
    {.coluna = "EMAIL", .titulo = "Email", .tamanho = 50},
    {.coluna = "CD_ESFERA_ADMINISTRATIVA", .titulo = "Código Esfera"},
    {.coluna = "CD_NATUREZA_JURIDICA", .titulo = "Código Natureza"},
    {.coluna = "FLG_POSSUI_PISCINA", .titulo = "Possui piscina?"},
    {.coluna = "FLG_POSSUI_CONTROLE", .titulo = "Possui Controle?"},
    {.coluna = "FLG_ALBERGANTE_ALBERGADO", .titulo = "Albergante/Albergado"},
    {.coluna = "CNPJ_ALBERGANTE", .titulo = "CNPJ Albergante", .mascara = kMascaraCnpj, .tamanho = 20},
    {.coluna = "FLG_MATRIZ_FILIAL", .titulo = "Matriz/Filial"},
    {.coluna = "CNPJ_MATRIZ", .titulo = "CNPJ Matriz", .mascara = kMascaraCnpj, .tamanho = 20},
    {.coluna = "CD_LOGRADOURO", .titulo = "Código Logradouro"},
    {.coluna = "DT_CADASTRO", .titulo = "Data Cadastro", .mascara = kMascaraData},
};
constexpr std::string_view kEstabChaves[] = {"CD_ESTABELECIMENTO"};
// BAIRRO is the alias of REGIAO.DESCRICAO. The bairro and logradouro lookups fill fields of this
// record, so these names are shared with their lists of target fields.
constexpr std::string_view kEstabDescricoes[] = {"MUNICIPIO", "UF", "BAIRRO", "EF_DESCRI", "NJ_DESCRI"};
constexpr TabelaInfo kEstabInfo{.bancos = Bancos::FBeMSSQL,
                                .fb = kEstabSql,
                                .mssql = kEstabSql,
                                .exibicao = kEstabExibicao,
                                .chaves = kEstabChaves,
                                .descricoes = kEstabDescricoes};

// ---- ZQ_ESTAB_CNAE -----------------------------------------------------------
constexpr std::string_view kEstCnaBase =
    "SELECT EC.*, C.CN_DESCRI, C.CN_LICFSN, C.CN_COMPLE FROM ZQ_ESTAB_CNAE EC "
    "LEFT JOIN ZQ_TBCNAE C ON C.CN_CODIGO = EC.CD_CNAE ";
// Text 2 uses half of the key and returns all the activities of one establishment; text 3 adds
// CD_CNAE and returns a single one. An activity code missing from ZQ_TBCNAE still gives its row,
// with null descriptions.
constexpr SqlTexto kEstCnaSql[] = {
    {0, {kEstCnaBase}},
    {1, {kEstCnaBase, " WHERE EC.CD_ESTABELECIMENTO IS NULL"}},
    {2, {kEstCnaBase, " WHERE EC.CD_ESTABELECIMENTO = :CD_ESTABELECIMENTO "}},
    {3, {kEstCnaBase, " WHERE EC.CD_ESTABELECIMENTO = :CD_ESTABELECIMENTO AND EC.CD_CNAE = :CD_CNAE "}},
    {9, {kEstCnaBase}},
};
// The CEVS mask holds 20 digits in groups of 9, 3, 6, 1 and 1 plus four hyphens: 24 characters
// within a tamanho of 30.
constexpr ColunaExibicao kEstCnaExibicao[] = {
    {.coluna = "CD_ESTABELECIMENTO", .titulo = "Código Estabelecimento", .obrigatorio = true},
    {.coluna = "CD_CNAE", .titulo = "Código Atividade", .obrigatorio = true, .tamanho = 9},
    {.coluna = "CD_CEVS", .titulo = "CEVS", .mascara = "!999999999-999-999999-9-9;1;_", .tamanho = 30},
    {.coluna = "DT_VALIDADE", .titulo = "Validade CEVS", .mascara = kMascaraData},
    {.coluna = "FLG_SITUACAO", .titulo = "Situação"},
};
// The pair is the key: an activity may belong to many establishments and an establishment may have
// many activities, so neither column identifies a row alone.
constexpr std::string_view kEstCnaChaves[] = {"CD_CNAE", "CD_ESTABELECIMENTO"};
constexpr std::string_view kEstCnaDescricoes[] = {"CN_DESCRI", "CN_LICFSN", "CN_COMPLE"};
constexpr TabelaInfo kEstCnaInfo{.bancos = Bancos::SoFB,
                                 .fb = kEstCnaSql,
                                 .exibicao = kEstCnaExibicao,
                                 .chaves = kEstCnaChaves,
                                 .descricoes = kEstCnaDescricoes};

// ---- ZQ_ESTAB_RESPONSAVEL ----------------------------------------------------
constexpr std::string_view kEstResBase =
    "SELECT ER.*, R.* FROM ZQ_ESTAB_RESPONSAVEL ER LEFT JOIN ZQ_RESPONSAVEIS R ON R.CD_RESPONSAVEL=ER.CD_RESPONSAVEL ";
// R.* brings in whatever columns ZQ_RESPONSAVEIS has, so a column added there appears in this
// result without a change here. The filters name ER, the link table, because CD_RESPONSAVEL exists
// on both sides of the join.
constexpr SqlTexto kEstResSql[] = {
    {0, {kEstResBase}},
    {1, {kEstResBase, " WHERE ER.CD_ESTABELECIMENTO IS NULL"}},
    {2, {kEstResBase, " WHERE ER.CD_ESTABELECIMENTO = :CD_ESTABELECIMENTO"}},
    {3, {kEstResBase, " WHERE ER.CD_ESTABELECIMENTO = :CD_ESTABELECIMENTO AND ER.CD_RESPONSAVEL = :CD_RESPONSAVEL "}},
    {9, {kEstResBase}},
};
constexpr ColunaExibicao kEstResExibicao[] = {
    {.coluna = "CD_ESTABELECIMENTO", .titulo = "Código Estabelecimento", .obrigatorio = true},
    {.coluna = "CD_RESPONSAVEL", .titulo = "Código Responsável", .obrigatorio = true},
};
constexpr std::string_view kEstResChaves[] = {"CD_RESPONSAVEL", "CD_ESTABELECIMENTO"};
// NOME is taken from R.* under its own name, so no alias for it is to be found in the select.
constexpr std::string_view kEstResDescricoes[] = {"NOME"};
constexpr TabelaInfo kEstResInfo{.bancos = Bancos::FBeMSSQL,
                                 .fb = kEstResSql,
                                 .mssql = kEstResSql,
                                 .exibicao = kEstResExibicao,
                                 .chaves = kEstResChaves,
                                 .descricoes = kEstResDescricoes};

// ---- ZQ_RESPONSAVEIS ---------------------------------------------------------
constexpr std::string_view kRespBase = "SELECT * FROM ZQ_RESPONSAVEIS";
// The search by name is number 4 here, since 3 is taken by the CPF; in the small code tables 3 is
// the LIKE search. The CPF is compared as stored, so the value must have the same punctuation as
// the column.
constexpr SqlTexto kRespSql[] = {
    {0, {kRespBase}},
    {1, {kRespBase, " WHERE CD_RESPONSAVEL IS NULL"}},
    {2, {kRespBase, " WHERE CD_RESPONSAVEL = :CD_RESPONSAVEL"}},
    {3, {kRespBase, " WHERE CPF = :CPF"}},
    {4, {kRespBase, " WHERE NOME LIKE :NOME "}},
    {9, {kRespBase}},
};
constexpr ColunaExibicao kRespExibicao[] = {
    {.coluna = "CD_RESPONSAVEL", .titulo = "Código", .obrigatorio = true},
    {.coluna = "NOME", .titulo = "Nome", .tamanho = 50},
    {.coluna = "CPF", .titulo = "CPF", .mascara = kMascaraCpf, .tamanho = 14},
    {.coluna = "FLG_TECNICO_LEGAL", .titulo = "Técnico / Representante"},
    {.coluna = "CONSELHO", .titulo = "Conselho", .tamanho = 10},
    {.coluna = "NUMEROCR", .titulo = "Matrícula", .tamanho = 10},
    {.coluna = "UFCR", .titulo = "UF", .tamanho = 2},
    {.coluna = "CD_CBO", .titulo = "CBO", .tamanho = 6},
};
constexpr std::string_view kRespChaves[] = {"CD_RESPONSAVEL"};
constexpr TabelaInfo kRespInfo{
    .bancos = Bancos::FBeMSSQL, .fb = kRespSql, .mssql = kRespSql, .exibicao = kRespExibicao, .chaves = kRespChaves};

}  // namespace

TZq_estabelecimento::TZq_estabelecimento() : TClasseTabela(kEstabInfo) {}

// Walks the columns of the opened select and gives each its display settings, choosing the class
// by column name. A column joined in from another table needs its own branch if its settings live
// in that table's class.
void TZq_estabelecimento::SetFieldsProperties(fw::data::ClientDataSet& CDS) const {
    const size_t count = CDS.FieldDefs().size();
    for (size_t i = 0; i < count; ++i) {
        // A copy, so the upper-casing below leaves the dataset's own definition as it was.
        std::string name = CDS.FieldDefs()[i].name;
        // Names are compared in upper case because a database may return them in another case. The
        // cast to unsigned char is needed: toupper is undefined for negative values, which a plain
        // char can hold.
        for (auto& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (name == "MUNICIPIO" || name == "UF") {
            Classe<TCadmun>().SetFieldProperty(CDS, name, name);
        } else if (name == "BAIRRO") {
            // The field is called BAIRRO in this dataset but its settings are filed under
            // DESCRICAO in the district class. A column returned as "bairro" becomes "BAIRRO"
            // above and is set up from the DESCRICAO entry.
            Classe<TRegiao>().SetFieldProperty(CDS, name, "DESCRICAO");
        } else {
            // The remaining columns, the joined EF_DESCRI and NJ_DESCRI included, are asked of
            // this class itself.
            SetFieldProperty(CDS, name, name);
        }
    }
}
TZq_estab_cnae::TZq_estab_cnae() : TClasseTabela(kEstCnaInfo) {}
TZq_estab_responsavel::TZq_estab_responsavel() : TClasseTabela(kEstResInfo) {}
TZq_responsaveis::TZq_responsaveis() : TClasseTabela(kRespInfo) {}

}  // namespace tolv
