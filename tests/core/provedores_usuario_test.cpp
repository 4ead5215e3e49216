/*
 * Runs one user through three saves with SalvarDados: created together with units and permissions,
 * then edited, then saved again once tied to a profile. The stages build on each other's stored
 * rows: the code 57 obtained in the first is the key that the later ones load and count by, so
 * their order matters.
 */
#include <gtest/gtest.h>

#include "core/salvar_dados.h"
#include "tests/core/dm_fixture.h"

namespace tolv {
namespace {

// Stand-ins for the user administration's table classes: what the
// providers need of them (keys and the profile clean-up statement).
constexpr SqlTexto kUsuarioSql[] = {{1, {"SELECT CODIGO, NOME, CD_PERFIL FROM USUARIOS WHERE CODIGO IS NULL"}},
                                    {2, {"SELECT CODIGO, NOME, CD_PERFIL FROM USUARIOS WHERE CODIGO = :CODIGO"}}};
// Statement 1 compares the key with NULL to open the dataset without rows, ready for appends.
// Statement 9 takes no parameter: it deletes the permissions of every user that has a profile, not
// just of the one being saved.
constexpr SqlTexto kPermSql[] = {
    {1, {"SELECT * FROM PERMISSAO WHERE CODIGO IS NULL"}},
    {9, {"DELETE FROM PERMISSAO P WHERE EXISTS (SELECT * FROM USUARIOS WHERE CODIGO=P.CODIGO AND CD_PERFIL IS NOT "
         "NULL)"}}};
constexpr SqlTexto kUnidSql[] = {{1, {"SELECT * FROM USUARIO_UNIDADE WHERE CODIGO IS NULL"}}};
constexpr std::string_view kCodigo[] = {"CODIGO"};
constexpr std::string_view kPermChaves[] = {"CODIGO", "OPCAO"};
constexpr std::string_view kUnidChaves[] = {"CODIGO", "CD_UNIDADE"};
constexpr std::string_view kCertChaves[] = {"CR_ID", "CR_TIPO", "CD_USUARIO"};
constexpr TabelaInfo kUsuario{.bancos = Bancos::Qualquer, .fb = kUsuarioSql, .chaves = kCodigo};
constexpr TabelaInfo kPerm{.bancos = Bancos::Qualquer, .fb = kPermSql, .chaves = kPermChaves};
constexpr TabelaInfo kUnid{.bancos = Bancos::Qualquer, .fb = kUnidSql, .chaves = kUnidChaves};
// No statements here, only keys: the test never loads this table.
constexpr TabelaInfo kCert{.bancos = Bancos::Qualquer, .chaves = kCertChaves};
const TClasseTabela usuario(kUsuario), perm(kPerm), unid(kUnid), cert(kCert);

TEST_F(DmTest, NewUserHandsItsCodeToItsUnitsAndPermissions) {
    dm->AdicionaTabelasUsuario({usuario, perm, unid, cert});
    // Code 56 is taken first so that the new user is expected to get 57.
    ExecMain("INSERT INTO USUARIOS (CODIGO, NOME) VALUES (56, 'joao')");
    ClientDataSet& u = *dm->cdsUsuario;
    ClientDataSet& p = *dm->cdsUsuPerm;
    ClientDataSet& un = *dm->cdsUsuUnid;
    Carrega(u, usuario, 1);
    Carrega(p, perm, 1);
    Carrega(un, unid, 1);
    // The 0 stands in for a code not yet known; the unit and permission rows below carry it too,
    // and all are expected under 57 after the save.
    u.AppendRecord({Value(0), Value("maria"), Value()});
    for (int unidade : {3, 4}) un.AppendRecord({Value(0), Value(unidade)});
    for (const char* acao : {"acA", "acB", "acC", "acD", "acE"})
        p.AppendRecord({Value(0), Value(acao), Value("TOLV"), Value("S"), Value("S"), Value("N")});
    ASSERT_EQ(SalvarDados(*dm, {&u, &un, &p}), 0);
    EXPECT_EQ(u.FieldByName("CODIGO").AsInteger(), 57);
    EXPECT_EQ(u.Tag(), 57);
    EXPECT_EQ(QueryMain("SELECT * FROM PERMISSAO WHERE CODIGO = 57").rows.size(), 5u);
    EXPECT_EQ(QueryMain("SELECT * FROM USUARIO_UNIDADE WHERE CODIGO = 57").rows.size(), 2u);
    // 1 user + 2 units + 5 permissions = 8; the direct insert of 56 adds none.
    EXPECT_EQ(Logs().size(), 8u);  // one audit row per applied row

    // Editing the existing user 57 and adding a permission row with 57.
    Carrega(u, usuario, 2, {{"CODIGO", 57}});
    // Reopened empty, so acF is the only permission applied: 5 + 1 = 6 stored.
    Carrega(p, perm, 1);
    u.Edit();
    u.FieldByName("NOME").SetValue("maria.s");
    u.Post();
    p.AppendRecord({Value(57), Value("acF"), Value("TOLV"), Value("S"), Value("S"), Value("S")});
    ASSERT_EQ(SalvarDados(*dm, {&u, &p}), 0);
    // An edit hands out no new code, so the tag is 0 here, against 57 after the insert.
    EXPECT_EQ(u.Tag(), 0);
    EXPECT_EQ(QueryMain("SELECT * FROM PERMISSAO WHERE CODIGO = 57").rows.size(), 6u);

    // Bound to a profile: her own permission rows go with the next applied row.
    ExecMain("UPDATE USUARIOS SET CD_PERFIL = 900 WHERE CODIGO = 57");
    Carrega(u, usuario, 2, {{"CODIGO", 57}});
    // Only the name changes in this save, so the clean-up cannot depend on CD_PERFIL being edited.
    u.Edit();
    u.FieldByName("NOME").SetValue("maria.souza");
    u.Post();
    ASSERT_EQ(SalvarDados(*dm, {&u}), 0);
    EXPECT_EQ(QueryMain("SELECT * FROM PERMISSAO WHERE CODIGO = 57").rows.size(), 0u);
    EXPECT_EQ(dm->cdsUser_Cert->ProviderName(), "dsUser_cert");
}

}  // namespace
}  // namespace tolv
