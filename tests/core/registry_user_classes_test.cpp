// Table classes of the shared registries and of users, rights, user units,
// certificates and preferences: exact texts where they are built from
// pieces, every statement run against the schema, display tables and
// provider flags on real datasets.
#include <gtest/gtest.h>

#include "core/classes_registro.h"
#include "core/classes_usuario.h"
#include "framework/data/client_dataset.h"
#include "framework/data/constraint.h"
#include "framework/data/dataset_provider.h"
#include "tests/support/test_databases.h"

namespace tolv {
namespace {

namespace fb = fw::data::fb;
using fw::data::ClientDataSet;
using fw::data::DataSetProvider;
using fw::data::Params;

TEST(RegistryUserClasses, TextsBuiltFromPieces) {
    const auto& usu = Classe<TUsuario>();
    // Statement 0 is the common beginning of most user statements checked below, so its two ends
    // are asserted first; if they are wrong, the comparisons built on it mean little.
    const std::string B = usu.Get_SQL(TipoBanco, 0);
    ASSERT_TRUE(B.starts_with("SELECT U.*, M.NOME AS MEDICO, "));
    ASSERT_TRUE(B.ends_with("LEFT JOIN USUARIOS PF ON PF.CODIGO = U.CD_PERFIL "));
    const std::string J = "INNER JOIN PERMISSAO P ON P.CODIGO = U.CODIGO ";
    const std::string O = "WHERE (P.OPCAO = :OPCAO) ";
    const std::string L = "AND (U.NOME LIKE :NOME) ";
    const std::string S = "AND (U.FLG_PERFIL = 'S')";
    EXPECT_EQ(usu.Get_SQL(TipoBanco, 2), B + "WHERE (U.CODIGO = :CODIGO) ");
    // Some numbers are synonyms: 4 gives the text of 3, and 10 gives the text of 6. A change to
    // one has to keep its twin equal.
    EXPECT_EQ(usu.Get_SQL(TipoBanco, 4), usu.Get_SQL(TipoBanco, 3));
    EXPECT_EQ(usu.Get_SQL(TipoBanco, 5), B + J + O);
    EXPECT_EQ(usu.Get_SQL(TipoBanco, 7), B + J + O + L);
    EXPECT_EQ(usu.Get_SQL(TipoBanco, 10), usu.Get_SQL(TipoBanco, 6));
    // The COALESCE counts a null profile flag as 'N', so users without a flag are listed here;
    // statement 17, with its plain comparison to 'S', leaves them out.
    EXPECT_EQ(usu.Get_SQL(TipoBanco, 11), B + J + O + L + "AND (COALESCE(U.FLG_PERFIL,'N') = 'N')");
    // A number without a statement gives an empty text and no exception, both for a gap such as 12
    // and for 25, which follows the last number used here.
    EXPECT_EQ(usu.Get_SQL(TipoBanco, 12), "");
    EXPECT_EQ(usu.Get_SQL(TipoBanco, 13), B + "WHERE (U.NOME = :NOME) " + S);
    EXPECT_EQ(usu.Get_SQL(TipoBanco, 15), B + J + O + S);
    EXPECT_EQ(usu.Get_SQL(TipoBanco, 16), B + J + O + L + "AND (U.SENHA IS NOT NULL) ");
    EXPECT_EQ(usu.Get_SQL(TipoBanco, 17), B + J + O + L + S);
    EXPECT_EQ(usu.Get_SQL(TipoBanco, 25), "");
    // The run of blanks inside the CASE is part of the expected text, so reformatting the
    // statement makes this fail although the SQL would mean the same.
    for (int n : {23, 24}) {
        EXPECT_NE(usu.Get_SQL(TipoBanco, n).find("THEN 'S'      WHEN (U.FLG_PERFIL = 'S')"), std::string::npos) << n;
    }
    // The permission join goes through COALESCE(CD_PERFIL, CODIGO): a user with a profile is
    // matched by the profile's rights, one without by their own. Statement 24 has no such join and
    // counts the actions of the fixed module 'MENU'.
    EXPECT_TRUE(usu.Get_SQL(TipoBanco, 23).ends_with("AND MODULO = :MODULO) AS QTD_ACOES FROM USUARIOS U LEFT JOIN "
                                                      "CADMEDICO M ON M.CD_MEDICO = U.CD_MEDICO LEFT JOIN EX_PROFISSIONAIS "
                                                      "PR ON PR.CD_PROF = U.CD_PROF LEFT JOIN USUARIOS PF ON PF.CODIGO = "
                                                      "U.CD_PERFIL INNER JOIN PERMISSAO P ON P.CODIGO = "
                                                      "COALESCE(U.CD_PERFIL, U.CODIGO) WHERE P.OPCAO = :OPCAO"));
    EXPECT_TRUE(usu.Get_SQL(TipoBanco, 24).ends_with("AND MODULO = 'MENU') AS QTD_ACOES FROM USUARIOS U LEFT JOIN "
                                                      "CADMEDICO M ON M.CD_MEDICO = U.CD_MEDICO LEFT JOIN EX_PROFISSIONAIS "
                                                      "PR ON PR.CD_PROF = U.CD_PROF LEFT JOIN USUARIOS PF ON PF.CODIGO = "
                                                      "U.CD_PERFIL WHERE U.CODIGO > 0 "));

    const auto& perm = Classe<TPermissao>();
    const std::string P =
        "SELECT P.CODIGO, P.OPCAO, UPPER(P.OPCAO) AS OPCAO_UPPER, P.MODULO, P.INC, P.ALT, P.EXC FROM PERMISSAO P ";
    EXPECT_EQ(perm.Get_SQL(TipoBanco, 3), P + " WHERE P.CODIGO = :CODIGO AND P.MODULO = :MODULO ");
    // Statement 4 differs from 3 in also accepting rows whose module is null, which an equality
    // test alone would drop.
    EXPECT_EQ(perm.Get_SQL(TipoBanco, 4), P + " WHERE (P.CODIGO = :CODIGO) AND (P.MODULO = :MODULO OR P.MODULO IS NULL) ");
    // A right counts if it belongs to the user or to the user's profile, and the option is
    // compared without regard to case. Statement 6 adds the demand for EXC = 'S'.
    EXPECT_EQ(perm.Get_SQL(TipoBanco, 5),
              "SELECT * FROM PERMISSAO WHERE (UPPER(OPCAO)= UPPER(:OPCAO))   AND ((CODIGO = :CODIGO) OR (CODIGO = "
              "(SELECT CD_PERFIL FROM USUARIOS WHERE CODIGO = :CODIGO))) ");
    EXPECT_EQ(perm.Get_SQL(TipoBanco, 6),
              "SELECT * FROM PERMISSAO WHERE (UPPER(OPCAO)= UPPER(:OPCAO)) AND (EXC='S')  AND ((CODIGO = :CODIGO) OR "
              "(CODIGO = (SELECT CD_PERFIL FROM USUARIOS WHERE CODIGO = :CODIGO))) ");

    const auto& uni = Classe<TCaduni>();
    const std::string U = uni.Get_SQL(TipoBanco, 0);
    ASSERT_TRUE(U.ends_with("LEFT JOIN CADUNI UC ON UC.CD_UNIDADE = U.CD_UNIDADE_CADASTRO "));
    // The flag parameter has three uses: 'S' also takes units with a null flag, 'N' takes the
    // inactive ones, and 'T' makes the second half of the OR true and so turns the filter off.
    EXPECT_EQ(uni.Get_SQL(TipoBanco, 10), U + " WHERE (U.NOMEFANTASIA LIKE :NOMEFANTASIA)  AND ((COALESCE(U.FLG_ATIVO, "
                                              "'S') = :FLG_ATIVO) OR (:FLG_ATIVO = 'T'))");
    EXPECT_NE(uni.Get_SQL(TipoBanco, 9), U);  // the short list
    EXPECT_EQ(Classe<TDadosMunicipios>().Get_SQL(TipoBanco, 1), Classe<TDadosMunicipios>().Get_SQL(TipoBanco, 2));
    EXPECT_TRUE(Classe<TCaduni_serv_class>().Get_SQL(TipoBanco, 0).starts_with(
        "SELECT SC.*, S.DE_SERVICO, C.DE_CLASS  FROM CADUNI_SERV_CLASS SC  LEFT JOIN"));

    // Kinds: the user, permission and user-unit classes look at none.
    for (const TClasse_Base* c : {static_cast<const TClasse_Base*>(&usu), static_cast<const TClasse_Base*>(&perm),
                                  static_cast<const TClasse_Base*>(&Classe<TUsuario_Unidade>())}) {
        // The database kind makes no difference to these three classes: an unknown one gets the
        // same text as TipoBanco.
        EXPECT_EQ(c->Get_SQL("MSSQL", 2), c->Get_SQL(TipoBanco, 2));
        EXPECT_EQ(c->Get_SQL("fb", 2), c->Get_SQL(TipoBanco, 2));
    }
    for (const TClasse_Base* c :
         {static_cast<const TClasse_Base*>(&uni), static_cast<const TClasse_Base*>(&Classe<TAgentes>()),
          static_cast<const TClasse_Base*>(&Classe<TUsuario_certificado>()),
          static_cast<const TClasse_Base*>(&Classe<TUsuario_preferencia>())}) {
        // These classes do look at the kind, and answer one they don't serve with an empty text.
        EXPECT_EQ(c->Get_SQL("fb", 0), "");
        EXPECT_EQ(c->Get_SQL("MSSQL", 0), "");
        EXPECT_FALSE(c->Get_SQL(TipoBanco, 0).empty());
        // For three of the classes, 9 gives the text of statement 0. The units have a list of
        // their own under 9, so for them the expression compares statement 0 with itself.
        EXPECT_EQ(c->Get_SQL(TipoBanco, 0), c->Get_SQL(TipoBanco, c == &uni ? 0 : 9));
    }
    // An unused number is not sent to statement 0 in general: here 4 is empty although 9 gives the
    // full statement.
    EXPECT_EQ(Classe<TAgentes>().Get_SQL(TipoBanco, 4), "");
    EXPECT_EQ(Classe<TUsuario_preferencia>().Get_SQL(TipoBanco, 2),
              "SELECT * FROM USUARIO_PREFERENCIA WHERE CD_USUARIO = :CD_USUARIO AND TELA = :TELA ");
    EXPECT_EQ(Classe<TUsuario_Unidade>().Get_SQL(TipoBanco, 9), "");
}

class RegistryUserDb : public ::testing::Test {
protected:
    // The extra rows are not committed here. The tests see them because they query through this
    // same transaction, and the datasets get it through SetTransaction.
    void SetUp() override {
        att = dbs.ConnectMain();
        tr = att.StartTransaction();
        // Units that the demo lacks: one with a null flag and a small CNES,
        // an inactive one, and one whose CNES equals another unit's code.
        fb::Execute(att, tr, "INSERT INTO CADUNI (CD_UNIDADE, NOMEFANTASIA, CNES, FLG_ATIVO) VALUES (90, 'SEM FLAG', 9999, NULL)");
        fb::Execute(att, tr, "INSERT INTO CADUNI (CD_UNIDADE, NOMEFANTASIA, CNES, FLG_ATIVO) VALUES (91, 'INATIVA', 123456, 'N')");
        fb::Execute(att, tr, "INSERT INTO CADUNI (CD_UNIDADE, NOMEFANTASIA, CNES, FLG_ATIVO) VALUES (92, 'CNES TRES', 3, 'S')");
        // Gives user 2 an inactive unit, so that a statement that filters by the flag and one that
        // doesn't return different counts for the same user.
        fb::Execute(att, tr, "INSERT INTO USUARIO_UNIDADE (CODIGO, CD_UNIDADE) VALUES (2, 91)");
    }

    // Runs a statement and returns one integer column, found by its name in the result. The rows
    // keep the order and the duplicates of the query, so a test adds ORDER BY wherever the
    // statement itself doesn't settle the order.
    std::vector<int> Codes(const std::string& sql, const Params& params, const char* column = "CD_UNIDADE") {
        const auto packet = fb::Query(att, tr, sql, params);
        int col = -1;
        for (size_t i = 0; i < packet.fields.size(); ++i)
            if (packet.fields[i].name == column) col = static_cast<int>(i);
        EXPECT_GE(col, 0) << column;
        std::vector<int> out;
        for (const auto& r : packet.rows) out.push_back(static_cast<int>(r[col].AsInteger()));
        return out;
    }

    // Members are destroyed in reverse order of declaration: the transaction goes first, then the
    // attachment, then the databases they came from. Keep this order when adding members.
    testing::TestDatabases dbs;
    fb::Attachment att;
    fb::Transaction tr;
};

TEST_F(RegistryUserDb, EveryStatementRunsAgainstTheSchema) {
    // One set of parameters shared by several statement numbers of a class. The class is held by
    // reference, so a case does not copy it.
    struct Case {
        const TClasse_Base& cls;
        std::vector<int> numeros;
        Params params;
    };
    const Params none;
    // Numbers are grouped by the parameters they take. User statement 12 is absent because its
    // text is empty, and permission statement 9 because it is a command, run separately at the end
    // of the test.
    const Case cases[] = {
        {Classe<TCaduni>(), {0, 1, 5, 6, 9}, none},
        {Classe<TCaduni>(), {2, 7}, {{"CD_UNIDADE", 1}}},
        {Classe<TCaduni>(), {3, 4}, {{"CNES", 2761556}}},
        {Classe<TCaduni>(), {8}, {{"CODIGO", 2}}},
        {Classe<TCaduni>(), {10}, {{"NOMEFANTASIA", "%A%"}, {"FLG_ATIVO", "T"}}},
        {Classe<TCaduni>(), {11}, {{"FLG_ATIVO", "S"}}},
        {Classe<TTu_serv_class>(), {0, 1, 9}, none},
        {Classe<TTu_serv_class>(), {2}, {{"CD_SERVICO", "135"}, {"CD_CLASS", "001"}}},
        {Classe<TTu_serv_class>(), {3}, {{"CD_SERVICO", "135"}}},
        {Classe<TCaduni_serv_class>(), {0, 1, 9}, none},
        {Classe<TCaduni_serv_class>(), {2}, {{"CD_UNIDADE", 2}, {"CD_SERVICO", "135"}, {"CD_CLASS", "001"}}},
        {Classe<TCaduni_serv_class>(), {3}, {{"CD_UNIDADE", 2}}},
        {Classe<TCaduni_serv_class>(), {4}, {{"CD_UNIDADE", 2}, {"CD_SERVICO", "135"}}},
        {Classe<TEspecialidades>(), {0, 1, 9}, none},
        {Classe<TEspecialidades>(), {2}, {{"CD_ESPEC", "045"}}},
        {Classe<TEspecialidades>(), {3}, {{"CD_CBO", "352210"}}},
        {Classe<TEspecialidades>(), {4}, {{"ESPECIFICACAO", "%SANIT%"}}},
        {Classe<TDadosMunicipios>(), {0, 1, 2, 3, 4, 9}, none},
        {Classe<TDadosMunicipios>(), {5}, {{"NOMEFANTASIA", "%"}}},
        {Classe<TAgentes>(), {0, 1, 9}, none},
        {Classe<TAgentes>(), {2}, {{"CD_AGENTE", "01"}}},
        {Classe<TAgentes>(), {3}, {{"NOME", "%JOS%"}}},
        {Classe<TUsuario>(), {0, 1, 6, 8, 9, 10, 20, 21, 24}, none},
        {Classe<TUsuario>(), {2}, {{"CODIGO", 3}}},
        {Classe<TUsuario>(), {3, 4, 13, 14}, {{"NOME", "%a%"}}},
        {Classe<TUsuario>(), {5, 15}, {{"OPCAO", "acModulo_Tol"}}},
        {Classe<TUsuario>(), {7, 11, 16, 17}, {{"OPCAO", "acModulo_Tol"}, {"NOME", "%"}}},
        {Classe<TUsuario>(), {18}, {{"NOME", "admin"}, {"CODIGO", 2}}},
        {Classe<TUsuario>(), {19}, {{"NOME", "admin"}}},
        {Classe<TUsuario>(), {22}, {{"MODULO", "TOLV"}, {"CODIGO", 3}}},
        {Classe<TUsuario>(), {23}, {{"MODULO", "TOLV"}, {"OPCAO", "acModulo_Tol"}}},
        {Classe<TPermissao>(), {0, 1, 8}, none},
        {Classe<TPermissao>(), {2}, {{"CODIGO", 2}}},
        {Classe<TPermissao>(), {3, 4}, {{"CODIGO", 2}, {"MODULO", "TOLV"}}},
        {Classe<TPermissao>(), {5, 6, 7}, {{"OPCAO", "ACESTABELECIMENTO"}, {"CODIGO", 3}}},
        {Classe<TUsuario_Unidade>(), {0, 1, 3}, none},
        {Classe<TUsuario_Unidade>(), {2}, {{"CODIGO", 2}}},
        {Classe<TUsuario_Unidade>(), {4}, {{"CODIGO", 2}, {"CD_UNIDADE", 1}}},
        {Classe<TUsuario_certificado>(), {0, 1, 9}, none},
        {Classe<TUsuario_certificado>(), {2, 3}, {{"CD_USUARIO", 1}}},
        {Classe<TUsuario_preferencia>(), {0, 1, 9}, none},
        {Classe<TUsuario_preferencia>(), {2}, {{"CD_USUARIO", 1}, {"TELA", "PESQ_RUAS"}}},
    };
    for (const auto& c : cases) {
        for (int n : c.numeros) {
            const std::string sql = c.cls.Get_SQL(TipoBanco, n);
            // Puts the number and the SQL into the failure message, which otherwise would not tell
            // which case of the table failed.
            SCOPED_TRACE(std::to_string(n) + ": " + sql);
            ASSERT_FALSE(sql.empty());
            // Only the absence of an exception counts. A statement that finds no rows still proves
            // that its tables, columns and parameters exist in the schema.
            EXPECT_NO_THROW(fb::Query(att, tr, sql, c.params));
            // A caller's WHERE/ORDER BY still fits after statement 0.
            if (n == 0) {
                // The added clause is accepted only if statement 0 ends where one can follow,
                // which callers that append their own text rely on.
                EXPECT_NO_THROW(fb::Query(att, tr, sql + " ORDER BY 1"));
            }
        }
    }
    // The permission clean-up is a command: it drops the own rows of users
    // who have a profile and nothing else.
    fb::Execute(att, tr, "INSERT INTO PERMISSAO (CODIGO, OPCAO, MODULO) VALUES (3, 'acVisita', 'TOLV')");
    // Counted after the planted row went in. The drop of exactly one, together with the zero count
    // for user 3, shows that the planted row went and the other rows stayed.
    const auto before = fb::Query(att, tr, "SELECT COUNT(*) FROM PERMISSAO").rows[0][0].AsInteger();
    fb::Execute(att, tr, Classe<TPermissao>().Get_SQL(TipoBanco, 9));
    EXPECT_EQ(fb::Query(att, tr, "SELECT COUNT(*) FROM PERMISSAO").rows[0][0].AsInteger(), before - 1);
    EXPECT_EQ(fb::Query(att, tr, "SELECT COUNT(*) FROM PERMISSAO WHERE CODIGO = 3").rows[0][0].AsInteger(), 0);
}

TEST_F(RegistryUserDb, UnitSelections) {
    const auto& uni = Classe<TCaduni>();
    // The three flags split the six units: 'T' gives them all, 'S' leaves out 91, and 'N' gives 91
    // alone. Unit 90, with its null flag, goes with the active ones.
    EXPECT_EQ(Codes(uni.Get_SQL(TipoBanco, 11) + " ORDER BY U.CD_UNIDADE", {{"FLG_ATIVO", "T"}}),
              (std::vector<int>{1, 2, 3, 90, 91, 92}));
    EXPECT_EQ(Codes(uni.Get_SQL(TipoBanco, 11) + " ORDER BY U.CD_UNIDADE", {{"FLG_ATIVO", "S"}}),
              (std::vector<int>{1, 2, 3, 90, 92}));
    EXPECT_EQ(Codes(uni.Get_SQL(TipoBanco, 11) + " ORDER BY U.CD_UNIDADE", {{"FLG_ATIVO", "N"}}),
              (std::vector<int>{91}));
    // Here the null flag does not count as active: 90 is missing together with 91, while 92, whose
    // flag is 'S', stays.
    EXPECT_EQ(Codes(uni.Get_SQL(TipoBanco, 6) + " ORDER BY CD_UNIDADE", {}), (std::vector<int>{1, 2, 3, 92}));
    EXPECT_EQ(Codes(uni.Get_SQL(TipoBanco, 5), {}).size(), 3u);  // CNES 9999 and 3 left out, 91 inactive
    // User 2 also holds unit 91, which the statement drops for being inactive. No ORDER BY is
    // added, since the statement sorts by itself.
    EXPECT_EQ(Codes(uni.Get_SQL(TipoBanco, 8), {{"CODIGO", 2}}), (std::vector<int>{1, 2}));  // by name; 91 inactive
    // A user without units gets an empty list, not an error.
    EXPECT_EQ(Codes(uni.Get_SQL(TipoBanco, 8), {{"CODIGO", 5}}), (std::vector<int>{}));
    // The number is looked up both as a CNES and as a unit code: 3 finds unit 92 by its CNES and
    // unit 3 by its code, with the CNES match first.
    EXPECT_EQ(Codes(uni.Get_SQL(TipoBanco, 3), {{"CNES", 3}}), (std::vector<int>{92, 3}));
    EXPECT_EQ(Codes(uni.Get_SQL(TipoBanco, 10), {{"NOMEFANTASIA", "%SEM%"}, {"FLG_ATIVO", "S"}}),
              (std::vector<int>{90}));
    // Statement 1 of this class returns the columns of statement 0 and no rows, which gives a
    // dataset its structure without loading data.
    const auto shape = fb::Query(att, tr, uni.Get_SQL(TipoBanco, 1));
    EXPECT_TRUE(shape.rows.empty());
    EXPECT_EQ(shape.fields.size(), fb::Query(att, tr, uni.Get_SQL(TipoBanco, 0)).fields.size());
    EXPECT_EQ(shape.fields.back().name, "DE_UNIDADE_CADASTRO");
    const auto two = fb::Query(att, tr, uni.Get_SQL(TipoBanco, 2), {{"CD_UNIDADE", 2}});
    ASSERT_EQ(two.rows.size(), 1u);
    EXPECT_EQ(two.rows[0].back().AsString(), "SECRETARIA MUNICIPAL DE SAÚDE");  // its registering unit

    // The meaning of number 1 depends on the class: it yields no rows for the service classes, but
    // the stored row for the municipality data.
    EXPECT_TRUE(fb::Query(att, tr, Classe<TTu_serv_class>().Get_SQL(TipoBanco, 1)).rows.empty());
    EXPECT_EQ(fb::Query(att, tr, Classe<TDadosMunicipios>().Get_SQL(TipoBanco, 1)).rows.size(), 1u);
    // The user statement with a profile names it; user-unit 3 lists active and unflagged units.
    const auto joao = fb::Query(att, tr, Classe<TUsuario>().Get_SQL(TipoBanco, 2), {{"CODIGO", 3}});
    ASSERT_EQ(joao.rows.size(), 1u);
    // Unlike the unit statement 11 with 'T', this one takes no parameters and leaves out 91,
    // although that unit was linked to user 2 in SetUp.
    EXPECT_EQ(Codes(Classe<TUsuario_Unidade>().Get_SQL(TipoBanco, 3) + " ORDER BY CD_UNIDADE", {}),
              (std::vector<int>{1, 2, 3, 90, 92}));
    // Statement 22: the effective holder and its count of rights in a module.
    const auto eff = fb::Query(att, tr, Classe<TUsuario>().Get_SQL(TipoBanco, 22), {{"MODULO", "TOLV"}, {"CODIGO", 3}});
    ASSERT_EQ(eff.rows.size(), 1u);
    // User 3 takes their rights from a profile, so the holder column gives the profile's code, 6,
    // and the count of 8 is made on that profile's rows in TOLV.
    EXPECT_EQ(eff.rows[0][1].AsInteger(), 6);
    EXPECT_EQ(eff.rows[0][2].AsInteger(), 8);
}

//! A dataset over `sql` with its fields made and the class's display table applied, then opened.
void Abre(ClientDataSet& cds, DataSetProvider& dsp, const TClasse_Base& cls, const std::string& sql, Params params = {}) {
    cds.SetProvider(&dsp);
    cds.SetCommandText(sql);
    // The parameters come in by value, so moving them empties the local copy and a caller's table
    // of cases stays intact.
    cds.Params() = std::move(params);
    // The fields have to exist before the display table can set anything on them, and both steps
    // come before Open so that the data arrives with the properties in place.
    TClasse_Base::AddFields(cds);
    cls.SetFieldsProperties(cds);
    cds.Open();
}

TEST_F(RegistryUserDb, DisplayTablesOnDatasets) {
    // One provider serves the datasets of this test in turn; each brings its own command text and
    // parameters.
    DataSetProvider dsp("dspTeste");
    dsp.SetAttachment(&att);
    dsp.SetTransaction(&tr);

    ClientDataSet ua("cdsUA");
    Abre(ua, dsp, Classe<TCaduni>(), Classe<TCaduni>().Get_SQL(TipoBanco, 2), {{"CD_UNIDADE", 1}});
    EXPECT_EQ(ua.FieldByName("RAZAOSOCIAL").Size(), 80);
    EXPECT_EQ(ua.FieldByName("DATAPUBLICACAO").EditMask(), "!99/99/9999;1;_");
    // The unit table sets sizes and masks but gives this column no label or required flag, so the
    // label stays the column's name.
    EXPECT_EQ(ua.FieldByName("CD_UNIDADE").DisplayLabel(), "CD_UNIDADE");
    EXPECT_FALSE(ua.FieldByName("CD_UNIDADE").Required());
    EXPECT_EQ(ua.FieldByName("NOMEFANTASIA").AsString(), "SECRETARIA MUNICIPAL DE SAÚDE");

    ClientDataSet perm("cdsUsuPerm");
    Abre(perm, dsp, Classe<TPermissao>(), Classe<TPermissao>().Get_SQL(TipoBanco, 3), {{"CODIGO", 2}, {"MODULO", "TOLV"}});
    const auto& codigo = perm.FieldByName("CODIGO");
    EXPECT_EQ(codigo.DisplayLabel(), "Cód.Usuário");
    EXPECT_TRUE(codigo.Required());
    // A required column carries the flag, a constraint and its message together. The default is
    // separate: CODIGO has "0", while OPCAO has none.
    EXPECT_EQ(codigo.CustomConstraint(), "VALUE IS NOT NULL");
    EXPECT_EQ(codigo.ConstraintErrorMessage(), "O Código do Usuário é obrigatório!");
    EXPECT_EQ(codigo.DefaultExpression(), "0");
    EXPECT_EQ(perm.FieldByName("OPCAO").ConstraintErrorMessage(), "O Opção é obrigatória!");
    EXPECT_EQ(perm.FieldByName("OPCAO").DefaultExpression(), "");
    EXPECT_EQ(perm.FieldByName("EXC").DisplayLabel(), "Exclusão");
    // Having a label does not bring a constraint: EXC is listed for display and may stay empty.
    EXPECT_EQ(perm.FieldByName("EXC").CustomConstraint(), "");
    EXPECT_EQ(perm.FieldByName("OPCAO_UPPER").DisplayLabel(), "OPCAO_UPPER");  // unlisted: left alone

    ClientDataSet uu("cdsUsuUnid");
    Abre(uu, dsp, Classe<TUsuario_Unidade>(), Classe<TUsuario_Unidade>().Get_SQL(TipoBanco, 2), {{"CODIGO", 2}});
    EXPECT_EQ(uu.FieldByName("CD_UNIDADE").ConstraintErrorMessage(), "O Código da Unidade é obrigatório!");
    EXPECT_EQ(uu.FieldByName("CD_UNIDADE").DisplayLabel(), "Cód.Unidade");
    // Units 1 and 2 from the demo plus the inactive 91 added in SetUp: this statement does not
    // look at the flag, so it returns one more than unit statement 8 does for the same user.
    EXPECT_EQ(uu.RecordCount(), 3);

    ClientDataSet cert("cdsUser_Cert");
    Abre(cert, dsp, Classe<TUsuario_certificado>(), Classe<TUsuario_certificado>().Get_SQL(TipoBanco, 1));
    EXPECT_EQ(cert.FieldByName("CR_CERTIFICADORA").Size(), 256);
    EXPECT_TRUE(cert.FieldByName("CR_TIPO").Required());
    EXPECT_FALSE(cert.FieldByName("CR_ARQUIVO").Required());

    ClientDataSet ag("cdsAgente");
    Abre(ag, dsp, Classe<TAgentes>(), Classe<TAgentes>().Get_SQL(TipoBanco, 0));
    EXPECT_EQ(ag.FieldByName("MICROAREA").DisplayLabel(), "Micro-área");
    EXPECT_TRUE(ag.FieldByName("CD_AGENTE").Required());

    ClientDataSet dm("cdsDados");
    Abre(dm, dsp, Classe<TDadosMunicipios>(), Classe<TDadosMunicipios>().Get_SQL(TipoBanco, 1));
    // In the mask itself each backslash is single. It makes the parenthesis after it a literal
    // character.
    EXPECT_EQ(dm.FieldByName("FONE").EditMask(), "!\\(999\\)9999-9999;1;_");
    EXPECT_EQ(dm.FieldByName("FLG_MOSTRAR_SITE10").Size(), 1);
    EXPECT_TRUE(dm.FieldByName("CONT").Required());
    EXPECT_FALSE(dm.FieldByName("CLIENTE").Required());

    // The entry counts catch a column lost from, or added to, these long tables; a deliberate
    // change to a table has to update its number here.
    EXPECT_EQ(Classe<TCaduni>().Info().exibicao.size(), 53u);
    EXPECT_EQ(Classe<TDadosMunicipios>().Info().exibicao.size(), 127u);
}

// "VALUE" in a column's constraint is that column's own value: a record
// with every constrained column filled posts, one left empty is refused
// with the class's message (the required flag taken off, so it is the
// constraint that answers).
TEST_F(RegistryUserDb, PostsThroughTheUserClassesConstraints) {
    DataSetProvider dsp("dspTeste");
    dsp.SetAttachment(&att);
    dsp.SetTransaction(&tr);
    struct Caso {
        const TClasse_Base& cls;
        std::string sql;
        Params params;
        std::vector<std::pair<const char*, fw::data::Value>> valores;
        const char* vazio;  //!< the column left empty in the refused record
        const char* mensagem;
    };
    const Caso casos[] = {
        {Classe<TPermissao>(), Classe<TPermissao>().Get_SQL(TipoBanco, 3), {{"CODIGO", 2}, {"MODULO", "TOLV"}},
         {{"CODIGO", fw::data::Value(int64_t{2})}, {"OPCAO", fw::data::Value("99.99")}, {"MODULO", fw::data::Value("TOLV")}},
         "OPCAO", "O Opção é obrigatória!"},
        {Classe<TUsuario_Unidade>(), Classe<TUsuario_Unidade>().Get_SQL(TipoBanco, 2), {{"CODIGO", 2}},
         {{"CODIGO", fw::data::Value(int64_t{2})}, {"CD_UNIDADE", fw::data::Value(int64_t{92})}},
         "CD_UNIDADE", "O Código da Unidade é obrigatório!"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.sql);
        ClientDataSet cds("cdsTeste");
        Abre(cds, dsp, c.cls, c.sql, c.params);
        // The statement may already return demo rows, so the expected counts are relative to this
        // one.
        const int antes = cds.RecordCount();
        cds.Insert();
        for (const auto& [campo, valor] : c.valores) cds.FieldByName(campo).SetValue(valor);
        cds.Post();
        EXPECT_EQ(cds.RecordCount(), antes + 1);

        cds.FieldByName(c.vazio).SetRequired(false);
        cds.Insert();
        // Comparing through a string_view compares the characters; two const char* would compare
        // addresses.
        for (const auto& [campo, valor] : c.valores)
            if (std::string_view(campo) != c.vazio) cds.FieldByName(campo).SetValue(valor);
        // A try block is used because the message matters as well as the type. A post that goes
        // through is reported by ADD_FAILURE, and an exception of another type leaves the block
        // and fails the test.
        try {
            cds.Post();
            ADD_FAILURE() << "posted without " << c.vazio;
        } catch (const fw::data::ConstraintError& e) {
            EXPECT_STREQ(e.what(), c.mensagem);
        }
        EXPECT_EQ(cds.RecordCount(), antes + 1);
        // The refused post added no record but left the insert pending, so it is dropped before
        // the dataset goes away.
        cds.Cancel();
    }
}

TEST_F(RegistryUserDb, ProviderFlagsAndWrites) {
    using fw::data::pfInKey;
    using fw::data::pfInUpdate;
    using fw::data::pfInWhere;
    DataSetProvider dsp("dspUsuario");
    dsp.SetAttachment(&att);
    dsp.SetTransaction(&tr);
    // The statement joins several tables, so the provider is told which one receives the writes.
    dsp.SetTableName("USUARIOS");
    // The flags are put on the delta just before the provider turns it into SQL. They decide which
    // columns are written and which ones locate the row.
    dsp.OnPrepareDelta = [](DataSetProvider&, ClientDataSet& delta) { Classe<TUsuario>().SetProviderFlags(delta); };

    ClientDataSet usu("cdsUsuario");
    usu.SetProvider(&dsp);
    usu.SetCommandText(Classe<TUsuario>().Get_SQL(TipoBanco, 2));
    usu.Params() = {{"CODIGO", 3}};
    usu.Open();
    usu.Edit();
    usu.FieldByName("DE_CARGO").SetAsString("FISCAL SANITÁRIO II");
    // PERFIL comes from the joined profile, not from the user's own row. It is changed on purpose:
    // its flags are 0, so the update must leave it out and still succeed with DE_CARGO.
    usu.FieldByName("PERFIL").SetAsString("não gravado");
    usu.Post();
    // ApplyUpdates returns the number of errors, so 0 means that the change was written.
    ASSERT_EQ(usu.ApplyUpdates(0), 0);
    const auto row = fb::Query(att, tr, "SELECT DE_CARGO FROM USUARIOS WHERE CODIGO = 3");
    EXPECT_EQ(row.rows[0][0].AsString(), "FISCAL SANITÁRIO II");

    auto delta = usu.Delta();  // empty now, but it carries the fields
    Classe<TUsuario>().SetProviderFlags(*delta);
    // The key is in the WHERE and finds the row. SENHA can be written but has no part in the
    // WHERE, so its old value is not compared.
    EXPECT_EQ(delta->FieldByName("CODIGO").ProviderFlags(), pfInUpdate | pfInWhere | pfInKey);
    EXPECT_EQ(delta->FieldByName("SENHA").ProviderFlags(), pfInUpdate);
    for (const char* d : {"MEDICO", "PROFISSIONAL", "PROFISSIONAL_RX", "PERFIL", "COR_PERFIL", "FLG_TIPO", "CORAUX"})
        EXPECT_EQ(delta->FieldByName(d).ProviderFlags(), 0) << d;

    // A standalone statement lacks the joined columns: the flags fail.
    ClientDataSet curto("cdsCurto");
    DataSetProvider dsp2("dspCurto");
    dsp2.SetAttachment(&att);
    dsp2.SetTransaction(&tr);
    curto.SetProvider(&dsp2);
    curto.SetCommandText(Classe<TCaduni>().Get_SQL(TipoBanco, 9));
    curto.Open();
    EXPECT_THROW(Classe<TCaduni>().SetProviderFlags(curto), std::exception);

    // Preferences are written by user, screen and option.
    DataSetProvider dspPref("dspPreferencia");
    dspPref.SetAttachment(&att);
    dspPref.SetTransaction(&tr);
    dspPref.SetTableName("USUARIO_PREFERENCIA");
    dspPref.OnPrepareDelta = [](DataSetProvider&, ClientDataSet& delta) {
        Classe<TUsuario_preferencia>().SetProviderFlags(delta);
    };
    ClientDataSet pref("cdsPreferencia");
    pref.SetProvider(&dspPref);
    pref.SetCommandText(Classe<TUsuario_preferencia>().Get_SQL(TipoBanco, 2));
    pref.Params() = {{"CD_USUARIO", 1}, {"TELA", "PESQ_RUAS"}};  // the demo has user 2's only
    pref.Open();
    // The values go by position, in the table's column order: user, screen, option, value. The
    // record is ready to apply without a separate Post.
    pref.AppendRecord({1, "PESQ_RUAS", "CAMPO", "2"});
    ASSERT_EQ(pref.ApplyUpdates(0), 0);
    // The same record is edited after its insert was applied, without reopening, so the second
    // ApplyUpdates must find the stored row by its key and change "2" to "3".
    pref.Edit();
    pref.FieldByName("VALOR").SetAsString("3");
    pref.Post();
    ASSERT_EQ(pref.ApplyUpdates(0), 0);
    EXPECT_EQ(fb::Query(att, tr, "SELECT VALOR FROM USUARIO_PREFERENCIA WHERE CD_USUARIO = 1").rows.at(0)[0].AsString(), "3");
}

}  // namespace
}  // namespace tolv
