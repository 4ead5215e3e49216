// The whole catalogue against a fresh schema: every listed statement of
// every class is prepared and run, unlisted numbers and other database
// kinds give no text, statement 1 has statement 0's shape and no row, the
// display tables reach columns that exist and the provider flags mark the
// keys and leave the joined descriptions unwritten.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/data/client_dataset.h"
#include "healthtables/catalogo.h"
#include "tests/healthtables/saude_fixture.h"

namespace tolv {
namespace {

namespace fb = fw::data::fb;
using fw::data::ClientDataSet;
using fw::data::Params;
using fw::data::Value;

// Selects which of the fixture's two attachments runs a class's statements; Conecta turns the
// value into the attachment.
enum class Base { Principal, Fotos };

// One expected row of the catalogue, written by hand and not derived from the classes under test,
// so a change to a class has to be repeated here. The member order is the order of the braces in
// Catalogo.
struct Esperado {
    std::string_view classe;
    // Statement numbers that must give text for "FB". Numbers from -1 to 40 that are missing here
    // must give an empty string.
    std::vector<int> numeros;
    // Decides the answer for other database kinds: SoFB gives no text for "MSSQL", FBeMSSQL gives
    // the "FB" text there, and Qualquer gives that same text for "fb" and for an empty kind too.
    Bancos bancos;
    // Number of rows in the class's display table, not the number of columns its statement
    // returns.
    size_t colunas;
    // Key columns in the order of Info().chaves. They are compared index by index, so swapping two
    // of them fails the test.
    std::vector<std::string_view> chaves;
    // Last and defaulted, so a row names it only when it needs the photo attachment, as TFotos
    // does.
    Base base = Base::Principal;
};

// Builds the inclusive range a to b and then appends the extra numbers: De(0, 3, {9}) gives 0, 1,
// 2, 3, 9. With a above b only the extras remain. Nothing is sorted or deduplicated; the statement
// test copies the result into a set.
std::vector<int> De(int a, int b, std::initializer_list<int> mais = {}) {
    std::vector<int> v;
    for (int i = a; i <= b; ++i) v.push_back(i);
    v.insert(v.end(), mais);
    return v;
}

// The order of the rows counts as well as their content, since HasEveryClassOnceInOrder compares
// by position. The local static is built on the first call and lives until the program ends, so
// references into it stay valid.
const std::vector<Esperado>& Catalogo() {
    static const std::vector<Esperado> c = {
        {"TCadsocial", De(0, 28), Bancos::SoFB, 97, {"NMATRICULA"}},
        {"TCadsocial_caduni", De(0, 3, {9}), Bancos::SoFB, 3, {"NMATRICULA", "CD_UNIDADE"}},
        {"TCadsocial_continuo", De(0, 2, {9}), Bancos::SoFB, 7, {"CD_ITEM", "NMATRICULA"}},
        {"TCadsocial_obrigatorios", De(0, 2, {9}), Bancos::SoFB, 4, {"CAMPO"}},
        {"TDomicilio", De(0, 2, {4, 9}), Bancos::SoFB, 52, {"FAMILIA", "MICROAREA", "AREA", "SEGMENTO"}},
        {"TFotos", De(0, 2, {9}), Bancos::FBeMSSQL, 7, {"NMATRICULA"}, Base::Fotos},
        {"TNacionalidade", De(0, 2, {9}), Bancos::FBeMSSQL, 2, {"CD_NACIONALIDADE"}},
        {"TCadmedico", De(0, 7, {9}), Bancos::SoFB, 19, {"CD_MEDICO"}},
        {"TUnidade_prof", De(0, 5, {9}), Bancos::SoFB, 2, {"CD_UNIDADE", "CD_MEDICO"}},
        {"TUnidade_prof_espec", De(0, 13), Bancos::SoFB, 3, {"CD_UNIDADE", "CD_MEDICO", "CD_ESPEC"}},
        {"TMedico_convenio", De(0, 4, {9}), Bancos::SoFB, 2, {"CD_CONVENIO", "CD_MEDICO"}},
        {"TMedico_proced", De(0, 5, {9}), Bancos::SoFB, 4, {"CD_UNIDADE", "CD_MEDICO", "CD_ESPEC", "CD_PROCED"}},
        {"TMedico_proced_convenio", De(0, 3, {9}), Bancos::SoFB, 5,
         {"ID_PROCED", "CD_CONVENIO", "CD_ESPEC", "CD_MEDICO", "CD_UNIDADE"}},
        {"TCaduni_habilitacao", De(0, 3, {9}), Bancos::SoFB, 2, {"CD_HABILITACAO", "CD_UNIDADE"}},
        {"TCaduni_psf", De(0, 4, {9}), Bancos::SoFB, 3, {"CD_UNIDADE", "SEGMENTO", "AREA"}},
        {"TCaduni_ine", De(0, 3, {9}), Bancos::SoFB, 5, {"INE", "CD_UNIDADE"}},
        {"TTelefones_uteis", De(0, 2, {9}), Bancos::SoFB, 12, {"CONT"}},
        {"TInternacao", De(0, 27), Bancos::SoFB, 126, {"ID_INTERNACAO"}},
        {"TConvenios", De(0, 2, {8, 9}), Bancos::SoFB, 28, {"CD_CONVENIO"}},
        {"TPlanos", De(0, 3, {9}), Bancos::FBeMSSQL, 14, {"CD_PLANO", "CD_CONVENIO"}},
        {"TFatura_bpa_tu", De(0, 7, {9}), Bancos::Qualquer, 35, {"ID_FATURA_BPA_TU"}},
        {"TCadproced", De(0, 3, {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}), Bancos::SoFB, 9, {"CD_PROCED"}},
        {"TCadest", De(0, 22), Bancos::SoFB, 24, {"CADPRO"}},
        {"TCadest_outros", De(0, 5, {9}), Bancos::SoFB, 3, {"CD_MEDICAMENTO"}},
        {"TDesfor", De(0, 5, {9, 12, 13}), Bancos::SoFB, 21, {"CODIF"}},
        {"TPrescricao_modelo", De(0, 2, {9}), Bancos::SoFB, 4, {"CD_PRESCRICAO_MODELO"}},
        {"TPrescricao_modelo_item", De(0, 3, {9}), Bancos::SoFB, 10, {"CD_PRESCRICAO_ITEM", "CD_PRESCRICAO_MODELO"}},
        {"TCampo_customizado", De(0, 14), Bancos::SoFB, 15, {"ID_CAMPO"}},
        {"TDesenho_campo_customizado", De(0, 7, {9}), Bancos::SoFB, 4, {"CAMPO", "ORIGEM"}},
        {"TQuestionario", De(0, 19), Bancos::SoFB, 5, {"CD_QUESTIONARIO"}},
        {"TChamadas", De(0, 5, {9}), Bancos::SoFB, 8, {"CD_CHAMADA"}},
        {"TSenhas_totem", De(0, 2, {9}), Bancos::SoFB, 8, {"SG_PREFIXO", "CD_ORDEM", "CD_GERADOR"}},
        {"TRecado", De(0, 6, {9}), Bancos::SoFB, 11, {"ID_RECADO"}},
        {"TNotificacao", De(0, 2, {9}), Bancos::SoFB, 10, {"CD_NOTIFICACAO"}},
        {"TArquivos_android", De(0, 2, {9}), Bancos::SoFB, 3, {"ID"}},
        {"TEncaminhamento_pdf", De(0, 5, {9}), Bancos::SoFB, 7, {"ID_GUIA_ENCA"}},
    };
    return c;
}

// The joined and computed columns each class keeps out of the update.
const std::map<std::string_view, std::set<std::string_view>>& NaoEscritas() {
    // A class with no entry is expected to have no such columns, as with TFotos and
    // TNacionalidade. Each set is compared whole with Info().descricoes, so a column added to or
    // dropped from a class's list must be changed here too.
    static const std::map<std::string_view, std::set<std::string_view>> m = {
        {"TCadest",
         {"QUAN1", "QUAN2", "QUAN3", "VAUN1", "VATO1", "VATO2", "VATO3", "VATO4", "CD_UNIDADE", "ESTOQUEMIN",
          "ESTOQUEMIN2", "NOME_GRUPO", "SUBGRUPO_NOME", "LABORATORIO", "DE_CLASSIF", "UNIDADE", "DE_PSICO",
          "DE_FRACAO", "DE_CATMAT", "DE_MEDICAMENTO", "QTD_EMB", "DE_MEDI", "VALOR_UNT", "CD_TISS",
          "CD_TUSS", "DE_CAPSULA", "DE_APLICACAO", "FLG_TIPO", "PRODUTO_UNIFICOU", "ESTOQUEMAX"}},
        {"TCadest_outros",
         {"UNIDADE", "DE_APLICACAO", "DE_MEDICAMENTO"}},
        {"TCadmedico",
         {"ESPECIFICACAO", "DE_TIPO_VINCULO", "DE_TIPO_ATO", "DE_CBO"}},
        {"TCadsocial",
         {"MUNICIPIO", "UF", "CONVENIO", "CD_TABELA", "DE_PLANO", "NACIONALIDADE", "PAIS", "RACA", "DE_ETNIA",
          "BAIRRO", "NATURALIDADE", "NATURALIDADE_UF", "ORGAORG", "DE_TIPOESC", "FLG_EXIGE_PLANO_PAC",
          "FLG_EXIGE_CARTEIRA_PAC", "FLG_EXIGE_VALIDADE_PAC", "FLG_EXIGE_ADM_PAC", "USUARIO",
          "NOMEFANTASIA", "UNIDADE_PSF", "NOME_UNIFICOU", "DE_CBO", "DE_COMUNIT"}},
        {"TCadsocial_caduni",
         {"NOMEFANTASIA"}},
        {"TCadsocial_continuo",
         {"DISC1", "UNID1", "PACIENTE"}},
        {"TCaduni_habilitacao",
         {"DE_HABILITACAO"}},
        {"TCaduni_psf",
         {"NOMEFANTASIA", "CNES"}},
        {"TConvenios",
         {"CD_TISS_TABELA_PROF", "CD_TISS_TABELA_HOSP", "CD_TISS_TABELA_SADT", "CD_TISS_TABELA_MEDI",
          "CD_TISS_TABELA_MATE", "DE_COE_H", "VALOR_COE_H", "DE_COE_F", "VALOR_COE_F", "DE_COE_P",
          "VALOR_COE_P", "DE_COE_S", "VALOR_COE_S", "DE_COE_X", "VALOR_COE_X", "DE_COE_UCO", "VALOR_COE_UCO"}},
        {"TDomicilio",
         {"BAIRRO", "MUNICIPIO", "UF", "NMATRICULA", "PACIENTE", "NCARTAO", "DATANASCIMENTO"}},
        {"TInternacao",
         {"MEDICO_AUDITOR", "MEDICO_AUDITOR_TIPCODIGO", "MEDICO_AUDITOR_CPF", "MEDICO_AUDITOR_NUMEROCR",
          "MEDICO_AUDITOR_CNS", "NOME", "SEXO", "DATANASCIMENTO", "DATANASCTO", "CD_RACA", "RACA",
          "ENDERECO", "NUMERO", "CD_BAIRRO", "BAIRRO", "CD_MUNICIPIO", "MUNICIPIO", "UF", "CEP", "RELIGIAO",
          "ESTADO_CIVIL", "PROFISSAO", "EMPRESA", "EMPRESA_FONE", "RG", "CD_TIPOIDENT", "ORGAORG", "UFRG",
          "DTEMRG", "MUNNASCTO", "NATURALIDADE", "NATURALIDADE_UF", "CPF", "PIS", "TIPOCERTIDAO",
          "NCERTIDAO", "NCARTAO", "PAI", "MAE", "CONJUGE", "FONE", "FONE2", "CELULAR", "NOMECARTORIO",
          "LIVRO_PAC", "FOLHA_PAC", "TERMO_PAC", "DTEMCERTIDAO", "ESCOLARIDADE", "SCONJUGAL",
          "DATAMATRICULA", "CONV_CARTEIRA", "CONV_CARTEIRA_VALIDADE", "CONV_CARTEIRA_ADM", "DE_TIPOESC",
          "ALERTA", "DE_CARATER_INTERNA", "CD_CARATER_INTERNA_TISS", "DE_CBOR", "DE_CNAER", "CID_PRINC",
          "CID_SECUND", "CID_ASSOC", "CID_MORTE", "CID_INDICACAO", "DE_CLINICA", "CD_TIPO_INTER",
          "DE_MOTIVO_COB", "CONVENIO", "DE_PLANO", "CD_TAB_PROF", "CD_TAB_HOSP", "CD_TAB_SADT",
          "FLG_EXIGE_GUIA_CONTA", "CD_QUARTO", "DE_LEITO", "DE_QUARTO", "CD_SETOR", "DE_SETOR",
          "MEDICO_RESPONSAVEL", "MEDICO_RESPONSAVEL_TIPCODIGO", "MEDICO_RESPONSAVEL_CPF",
          "MEDICO_RESPONSAVEL_NUMEROCR", "MEDICO_RESPONSAVEL_CNS", "MEDICO_SOLIC", "MEDICO_SOLIC_TIPCODIGO",
          "MEDICO_SOLIC_CPF", "MEDICO_SOLIC_NUMEROCR", "MEDICO_SOLIC_CNS", "MEDICO_ALTA",
          "MEDICO_ALTA_TIPCODIGO", "MEDICO_ALTA_CPF", "MEDICO_ALTA_NUMEROCR", "MEDICO_ALTA_CNS",
          "CD_PROCED", "DE_PROCED", "CD_TABELA", "CD_PROCED_REA", "DE_PROCED_REA", "CD_TABELA_REA",
          "DE_MODALIDADE", "DE_CLINICA_ESPEC", "PRONTUARIO_FISICO", "DE_INT_STATUS", "NACIONALIDADE",
          "TIPO_CIH", "USUARIO", "USUARIO_NOME"}},
        {"TMedico_convenio",
         {"NOME"}},
        {"TMedico_proced",
         {"NOMEFANTASIA", "ESPECIFICACAO", "CD_CBO", "NOME", "DE_CLASS"}},
        {"TMedico_proced_convenio",
         {"NOMEFANTASIA", "ESPECIFICACAO", "CD_CBO", "DE_PROCED", "CONVENIO", "CD_TAB_PROF"}},
        {"TPlanos",
         {"CD_PROCED", "DE_PROCED", "CD_TABELA"}},
        {"TPrescricao_modelo_item",
         {"DISC1", "UNID1", "DE_APLICACAO"}},
        {"TRecado",
         {"USUARIO_ORIGEM", "USUARIO_DESTINO"}},
        {"TTelefones_uteis",
         {"MUNICIPIO", "UF", "NOMEFANTASIA"}},
        {"TUnidade_prof",
         {"NOMEFANTASIA"}},
        {"TUnidade_prof_espec",
         {"NOMEFANTASIA", "NOME", "ESPECIFICACAO", "CD_CBO", "DE_CBO", "AREA_UP"}},
    };
    return m;
}

// Statements that the caller completes.
const std::map<std::pair<std::string_view, int>, std::string_view>& Complementos() {
    // Keyed by class and statement number. The text is appended as it stands, with no space or
    // quote put in between, so an entry has to fit the exact end of its statement. Statements 0
    // and 1 cannot be completed this way, because the shape comparison prepares them straight from
    // Get_SQL.
    static const std::map<std::pair<std::string_view, int>, std::string_view> m = {
        {{"TCadsocial", 3}, "'%SILVA%'"},
        {{"TCadsocial", 13}, "'S%'"},
        {{"TCadsocial", 18}, "WHERE P.NMATRICULA = 0"},
        {{"TCadest", 22}, "CADPRO = ''"},
    };
    return m;
}

// Linear search by class name. A missing name throws instead of giving a null, so the test fails
// with that name in its message.
const ClasseSaude& Entrada(std::string_view nome) {
    for (const auto& c : CatalogoSaude())
        if (c.classe == nome) return c;
    throw std::runtime_error("classe ausente: " + std::string(nome));
}

// GoogleTest builds a new fixture for each TEST_F, so each test opens its own pair of attachments
// before its body starts.
class Catalogo_ : public ::testing::Test {
protected:
    Catalogo_() : principal(BasesModelo().ConnectMain()), fotos(BasesModelo().ConnectPhoto()) {}
    // Returns a reference to a fixture member, so nothing made on it may outlive the fixture.
    fb::Attachment& Conecta(Base b) { return b == Base::Fotos ? fotos : principal; }

    fb::Attachment principal;
    fb::Attachment fotos;
};

//! Every parameter of the statement bound to null.
Params Nulos(const fb::Statement& st) {
    // The names come from the prepared statement, so the tests need not know which parameters it
    // takes; one without parameters gets an empty set. Nulls are enough to execute a statement
    // whose rows are not examined.
    Params p;
    for (const auto& n : st.ParamNames()) p.Set(n, Value());
    return p;
}

// Keeps the select order, so comparing two results checks the number, spelling and order of the
// columns at once, but not their types.
std::vector<std::string> Nomes(const fb::Statement& st) {
    std::vector<std::string> out;
    for (const auto& c : st.Columns()) out.push_back(c.def.name);
    return out;
}

TEST(CatalogoSaude, HasEveryClassOnceInOrder) {
    // Fatal, because the loop below indexes both lists up to the size of the expected one.
    ASSERT_EQ(CatalogoSaude().size(), Catalogo().size());
    for (size_t i = 0; i < Catalogo().size(); ++i) EXPECT_EQ(CatalogoSaude()[i].classe, Catalogo()[i].classe);
    // Compares addresses: the table lookup and obter must hand out the same object, not two equal
    // ones.
    EXPECT_EQ(ClasseDaTabela("INTERNACAO"), &Entrada("TInternacao").obter());
    // A table outside the catalogue gives null, so callers have to test the result before using
    // it.
    EXPECT_EQ(ClasseDaTabela("ZQ_VISITAS"), nullptr);
}

TEST_F(Catalogo_, EveryListedStatementRunsNoOtherGivesTextAndOneIsTheEmptyShapeOfZero) {
    for (const auto& e : Catalogo()) {
        SCOPED_TRACE(std::string(e.classe));
        const TClasse_Base& cls = Entrada(e.classe).obter();
        const std::set<int> listados(e.numeros.begin(), e.numeros.end());
        auto& att = Conecta(e.base);
        // One transaction per class serves its listed statements and the shape comparison. It is
        // declared before the statements, so they are destroyed first.
        auto tr = att.StartTransaction();
        // Runs from one below the first number to well past 28, the highest one listed, so an
        // index that leaves a class's list at either end shows up.
        for (int n = -1; n <= 40; ++n) {
            SCOPED_TRACE("statement " + std::to_string(n));
            std::string sql = cls.Get_SQL("FB", n);
            if (!listados.count(n)) {
                EXPECT_EQ(sql, "");
                continue;
            }
            // Stops the whole test, since a listed number without text leaves nothing to prepare.
            ASSERT_NE(sql, "");
            // Other database kinds: only the classes that answer them.
            const bool qualquer = e.bancos == Bancos::Qualquer;
            // The kind is matched by exact case: lower-case "fb" gets text only from a class that
            // answers any kind.
            EXPECT_EQ(cls.Get_SQL("fb", n), qualquer ? sql : "");
            EXPECT_EQ(cls.Get_SQL("", n), qualquer ? sql : "");
            // SoFB is the one setting that refuses this kind. The other two must return the very
            // text given for "FB", so a change for one database reaches both.
            EXPECT_EQ(cls.Get_SQL("MSSQL", n), e.bancos == Bancos::SoFB ? "" : sql);
            // Done after the comparisons above, which need the text just as Get_SQL returned it.
            if (auto c = Complementos().find({e.classe, n}); c != Complementos().end()) sql += c->second;
            // A statement that fails is recorded with its SQL and the loop goes on, so one run can
            // list several broken statements.
            try {
                fb::Statement st(att, tr, sql);
                // The statement has to be constructed first, because Nulos reads the parameter
                // names from it.
                st.FetchAll(Nulos(st));
            } catch (const std::exception& ex) {
                ADD_FAILURE() << ex.what() << "\n" << sql;
            }
        }
        // Statement 1 is the empty shape of statement 0.
        fb::Statement zero(att, tr, cls.Get_SQL(TipoBanco, 0));
        fb::Statement um(att, tr, cls.Get_SQL(TipoBanco, 1));
        EXPECT_EQ(Nomes(um), Nomes(zero));
        // Vazio depends on this: it runs statement 1 to learn the fields without bringing in any
        // row.
        EXPECT_TRUE(um.FetchAll(Nulos(um)).rows.empty());
    }
}

//! An empty dataset of the table's shape, as a provider's delta would have.
std::unique_ptr<ClientDataSet> Vazio(fb::Attachment& att, fb::Transaction& tr, const TClasse_Base& cls) {
    // Takes the field definitions from the result of statement 1, so the dataset follows the real
    // schema and not a list kept in the test. The definitions are set before AddFields is called
    // on the dataset. The caller owns the result, which the tests use after this statement is
    // gone.
    fb::Statement um(att, tr, cls.Get_SQL(TipoBanco, 1));
    auto cds = std::make_unique<ClientDataSet>("cdsTeste");
    cds->SetFieldDefs(um.FetchAll(Nulos(um)).fields);
    TClasse_Base::AddFields(*cds);
    return cds;
}

TEST_F(Catalogo_, DisplayTablesReachColumnsOfTheTableAndFlagsMarkKeysOnly) {
    using namespace fw::data;
    for (const auto& e : Catalogo()) {
        SCOPED_TRACE(std::string(e.classe));
        // A cast to a reference throws when it fails, so each catalogued class must be a
        // TClasseTabela; Info() is reached through that type.
        const auto& cls = dynamic_cast<const TClasseTabela&>(Entrada(e.classe).obter());
        // Catches a display row added or lost, which the loop below would not notice because it
        // visits only the rows that are there.
        EXPECT_EQ(cls.Info().exibicao.size(), e.colunas);
        auto& att = Conecta(e.base);
        auto tr = att.StartTransaction();
        auto cds = Vazio(att, tr, cls);
        cls.SetFieldsProperties(*cds);
        for (const auto& col : cls.Info().exibicao) {
            const auto* f = cds->FindField(col.coluna);
            // Fatal, since the next checks dereference the field. A display row that names no
            // column of the statement ends the test here.
            ASSERT_NE(f, nullptr) << col.coluna;
            // A row without a title falls back to the column name, so an empty titulo is a valid
            // entry.
            EXPECT_EQ(f->DisplayLabel(), col.titulo.empty() ? col.coluna : col.titulo) << col.coluna;
            EXPECT_EQ(f->EditMask(), col.mascara) << col.coluna;
        }

        // Provider flags: keys in the catalogue's order, descriptions unwritten.
        ASSERT_EQ(cls.Info().chaves.size(), e.chaves.size());
        // The sizes were asserted equal just above, which keeps this index inside both lists.
        for (size_t i = 0; i < e.chaves.size(); ++i) EXPECT_EQ(cls.Info().chaves[i], e.chaves[i]);
        // Starts again from a new dataset, so the flags checked below come from SetProviderFlags
        // and cannot be left over from SetFieldsProperties.
        cds = Vazio(att, tr, cls);
        cls.SetProviderFlags(*cds);
        const std::set<std::string_view> chaves(e.chaves.begin(), e.chaves.end());
        const auto nao = NaoEscritas().find(e.classe);
        const std::set<std::string_view> descricoes = nao == NaoEscritas().end() ? std::set<std::string_view>{} : nao->second;
        // Compared as sets, so the order in which a class lists its descriptions does not matter.
        EXPECT_EQ(std::set<std::string_view>(cls.Info().descricoes.begin(), cls.Info().descricoes.end()), descricoes);
        for (int i = 0; i < cds->FieldCount(); ++i) {
            const Field& f = cds->Fields(i);
            // Keys are tested first, then descriptions, and the rest are plain written columns.
            // For TCadmedico, CD_MEDICO expects all three flags, DE_CBO expects pfNone, and a
            // column on neither list expects pfInUpdate alone. With pfInWhere on the keys only, an
            // update finds its row by key and not by old values.
            const uint8_t esperado = chaves.count(f.Name())       ? (pfInUpdate | pfInWhere | pfInKey)
                                     : descricoes.count(f.Name()) ? pfNone
                                                                       : pfInUpdate;
            EXPECT_EQ(f.ProviderFlags(), esperado) << f.Name();
        }
        // A description is a column of the statement, never of the table.
        for (auto d : cls.Info().descricoes) EXPECT_EQ(chaves.count(d), 0u) << d;
    }
}

}  // namespace
}  // namespace tolv
