#include <gtest/gtest.h>

#include <memory>

#include "core/dm_principal.h"
#include "shell/permissoes.h"
#include "tests/support/test_databases.h"

namespace tolv {
namespace {

namespace fb = fw::data::fb;

// ---- Rules over plain data ---------------------------------------------------------

TEST(Permissoes, ActionVisibility) {
    const DireitosMenu nenhum = DireitosDeOpcoes({});
    const DireitosMenu alguns = DireitosDeOpcoes({"ACESTABELECIMENTO", "ACRPRODUCAO", "ACAGENDA_VISITA"});
    struct Case {
        const DireitosMenu& direitos;
        const char* acao;
        int tag;
        bool visivel;
    };
    const Case cases[] = {
        {nenhum, "acEstabelecimento", 0, true},  // no rows: everything
        {nenhum, "acUsuarios", 1, true},
        {nenhum, "acInterno", 5, true},          // the tag counts only when rows decide
        {alguns, "acEstabelecimento", 0, true},
        {alguns, "ACESTABELECIMENTO", 0, true},
        {alguns, "acestabelecimento", 1, true},  // names match in any letter case
        {alguns, "acrProducao", 0, true},
        {alguns, "acAgenda_Visita", 0, true},
        {alguns, "acEstabelecimento", 2, false},  // a named action with tag 2 stays hidden
        {alguns, "acAgente", 0, false},
        {alguns, "acrProducao_Agente", 0, false},  // no prefix match
        {alguns, "acSobre", 0, true},             // never hidden by rows
        {alguns, "acLogout", 3, true},
        {alguns, "acsobre", 0, false},            // only the exact name is spared
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AcaoVisivel(c.direitos, c.acao, c.tag), c.visivel) << c.acao << " tag " << c.tag;
    }
}

// A main menu shaped like the module's: groups, a sub-group, separators and
// an entry of another module.
std::vector<ItemMenu> Menu() {
    return {
        {"01. Cadastros",
         "",
         false,
         {{"01.01. Estabelecimentos", "acEstabelecimento"},
          {"01.02. Agentes", "acAgente"},
          {"-", ""},
          {"01.05. Tabelas Auxiliares", "", true, {{"01.05.01. Providências", "acProvidencia"}, {"-", ""}, {"01.05.02. Origens", "acOrigem"}}}}},
        {"02. Visitas", "", true, {{"02.01. Agenda", "acAgenda_Visita"}, {"02.02. Visitas", "acVisita"}}},
        {"03. Relatórios", "", true, {{"03.01. Produção", "acrProducao"}, {"-", ""}}},
        {"04. Sistema", "", true, {{"04.01. Sobre", "acSobre"}}},
        {"05. Vazio", "", true, {}},
    };
}

std::vector<AcaoMenu> Acoes() {
    std::vector<AcaoMenu> out;
    for (const char* n : {"acEstabelecimento", "acAgente", "acProvidencia", "acOrigem", "acAgenda_Visita", "acVisita",
                          "acrProducao", "acSobre"})
        out.push_back({n, 0, false});
    return out;
}

//! "caption" of every visible item, depth first.
std::string Visiveis(const std::vector<ItemMenu>& itens) {
    std::string out;
    for (const auto& i : itens) {
        if (!i.visivel) continue;
        out += i.caption.substr(0, i.caption.find(' ')) + " ";
        out += Visiveis(i.itens);
    }
    return out;
}

TEST(Permissoes, MenuFollowsTheVisibleLeaves) {
    struct Case {
        std::vector<std::string> opcoes;
        std::string visiveis;
    };
    const Case cases[] = {
        // No rows: everything but the empty group.
        {{}, "01. 01.01. 01.02. - 01.05. 01.05.01. - 01.05.02. 02. 02.01. 02.02. 03. 03.01. - 04. 04.01. "},
        // Only a leaf of the sub-group: the top stays with the sub-group.
        {{"ACORIGEM"}, "01. - 01.05. - 01.05.02. 04. 04.01. "},
        // "01." and "03." lose their last leaves; "03."'s separator does not keep it.
        {{"ACVISITA"}, "02. 02.02. 04. 04.01. "},
        // A direct leaf keeps its top; the sub-group with only a separator left goes.
        {{"ACAGENTE"}, "01. 01.02. - 04. 04.01. "},
        // Rows for other actions only: every module menu disappears.
        {{"ACUSUARIOS"}, "04. 04.01. "},
    };
    for (const auto& c : cases) {
        auto menu = Menu();
        auto acoes = Acoes();
        AplicaPermissoesMenu(menu, acoes, DireitosDeOpcoes(c.opcoes));
        EXPECT_EQ(Visiveis(menu), c.visiveis) << (c.opcoes.empty() ? "(none)" : c.opcoes[0]);
    }
    // A top-level item loses every leaf: hidden even if it was shown before.
    auto menu = Menu();
    auto acoes = Acoes();
    AplicaPermissoesMenu(menu, acoes, DireitosDeOpcoes({"ACORIGEM"}));
    EXPECT_FALSE(menu[1].visivel);
    EXPECT_FALSE(acoes[0].visivel);
    EXPECT_TRUE(acoes[3].visivel);
    EXPECT_TRUE(acoes[7].visivel);  // acSobre
    // An entry bound to an action outside the list keeps its own visibility.
    std::vector<ItemMenu> outro = {{"X", "", true, {{"X.1", "acDeOutroModulo"}}}};
    AplicaVisibilidadeMenu(outro, [](std::string_view) { return std::nullopt; });
    EXPECT_TRUE(outro[0].visivel);
}

TEST(Permissoes, ButtonRows) {
    const LinhaPermissao menu_sss{"MENU", "S", "S", "S"};
    const LinhaPermissao tolv_snn{"TOLV", "S", "N", "N"};
    const LinhaPermissao nulo{"", "", "", "s"};  // only 'S' counts
    EXPECT_FALSE(EscolheDireitosBotoes({}).has_value());
    struct Case {
        std::vector<LinhaPermissao> linhas;
        bool inc, alt, exc;
    };
    const Case cases[] = {
        {{menu_sss}, true, true, true},             // another module's row decides when alone
        {{menu_sss, tolv_snn}, true, false, false},  // this module's row is preferred
        {{tolv_snn, menu_sss}, true, false, false},
        {{nulo, menu_sss}, false, false, false},     // else the first
    };
    for (const auto& c : cases) {
        const auto d = EscolheDireitosBotoes(c.linhas);
        ASSERT_TRUE(d.has_value());
        EXPECT_EQ(d->incluir, c.inc);
        EXPECT_EQ(d->alterar, c.alt);
        EXPECT_EQ(d->excluir, c.exc);
    }
    EXPECT_EQ(TitularEfetivo(3, "6"), 6);
    EXPECT_EQ(TitularEfetivo(3, "  "), 3);
    EXPECT_EQ(TitularEfetivo(3, ""), 3);
}

// ---- Reading the rights of the demo users --------------------------------------------

class PermissoesDb : public ::testing::Test {
protected:
    PermissoesDb() {
        sessao.CAM_BANCO = dbs.Paths().main;
        sessao.CAM_LOG = dbs.Paths().log;
        sessao.CAM_FOTOS = dbs.Paths().photo;
        sessao.US_LOGIN = "admin";
        auto att = dbs.ConnectMain();
        auto tr = att.StartTransaction();
        // jcarvalho (profile 6) with a row of his own, ignored; hcosta with a
        // lower-case row; profile 7 without rows and user 8 in it with rows.
        for (const char* sql : {
                 "INSERT INTO PERMISSAO (CODIGO, OPCAO, MODULO, INC, ALT, EXC) VALUES (3, 'acAgente', 'TOLV', 'S', 'S', 'S')",
                 "INSERT INTO PERMISSAO (CODIGO, OPCAO, MODULO, INC, ALT, EXC) VALUES (5, 'acrproducao', 'TOLV', 'N', 'N', 'N')",
                 "INSERT INTO USUARIOS (CODIGO, NOME, FLG_PERFIL) VALUES (7, 'PERFIL SEM DIREITOS', 'S')",
                 "INSERT INTO USUARIOS (CODIGO, NOME, FLG_PERFIL, CD_PERFIL) VALUES (8, 'novo', 'N', 7)",
                 "INSERT INTO PERMISSAO (CODIGO, OPCAO, MODULO, INC, ALT, EXC) VALUES (8, 'acVisita', 'TOLV', 'S', 'S', 'S')",
                 "INSERT INTO PERMISSAO (CODIGO, OPCAO, MODULO, INC, ALT, EXC) VALUES (4, 'ACESTABELECIMENTO', 'MENU', 'N', 'N', 'N')",
             })
            fb::Execute(att, tr, sql);
        tr.Commit();
        dm = std::make_unique<Tdm>(sessao);
    }

    testing::TestDatabases dbs;
    DadosSessao sessao;
    std::unique_ptr<Tdm> dm;
};

TEST_F(PermissoesDb, MenuRightsOfTheDemoUsers) {
    struct Case {
        int usuario;
        bool sem_restricao;
        std::vector<std::string> visiveis;
        std::vector<std::string> ocultas;
    };
    const Case cases[] = {
        {1, true, {"acUsuarios", "acEstabelecimento"}, {}},       // no TOLV rows
        {0, true, {"acUsuarios"}, {}},                            // no logged user
        {-4, true, {"acUsuarios"}, {}},
        {2, false, {"acEstabelecimento", "acCNAE", "acrProducao_Agente"}, {"acUsuarios", "acAgente_X"}},
        {3, false, {"acEstabelecimento", "acVisita"}, {"acAgente", "acProvidencia"}},  // the profile's rows only
        {6, false, {"acEstabelecimento"}, {"acAgente"}},          // the profile itself
        {5, false, {"acrEstabelecimentos", "acrProducao", "acSobre"}, {"acEstabelecimento"}},  // stored in odd case
        {8, true, {"acAgente", "acVisita"}, {}},                  // his profile has no rows: everything
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.usuario);
        const auto leitura = LeDireitosMenu(*dm, c.usuario);
        EXPECT_TRUE(leitura.importou_cep);
        EXPECT_EQ(leitura.direitos.sem_restricao, c.sem_restricao);
        for (const auto& a : c.visiveis) EXPECT_TRUE(AcaoVisivel(leitura.direitos, a, 0)) << a;
        for (const auto& a : c.ocultas) EXPECT_FALSE(AcaoVisivel(leitura.direitos, a, 0)) << a;
    }
    EXPECT_FALSE(dm->cdsGet_Values->Active());
    EXPECT_EQ(LeTitularEfetivo(*dm, 3), 6);
    EXPECT_EQ(LeTitularEfetivo(*dm, 2), 2);
    EXPECT_EQ(LeTitularEfetivo(*dm, 999), 999);  // unknown user: his own code
}

TEST_F(PermissoesDb, ButtonRightsOfTheDemoUsers) {
    struct Case {
        int usuario;
        const char* acao;
        std::optional<DireitosBotoes> esperado;
    };
    const Case cases[] = {
        {4, "acEstabelecimento", DireitosBotoes{true, true, false}},  // TOLV row over the MENU row
        {4, "acModulo_Tol", DireitosBotoes{true, true, true}},        // only another module's row
        {3, "ACESTABELECIMENTO", DireitosBotoes{true, true, false}},  // through the profile
        {3, "acAgente", std::nullopt},                                // own row ignored
        {2, "acCNAE", DireitosBotoes{true, true, false}},
        {2, "acPerfil_Tolv", DireitosBotoes{false, true, false}},
        {1, "acEstabelecimento", std::nullopt},                       // no row: buttons keep their state
        {2, "x' OR '1'='1", std::nullopt},                            // bound, never pasted
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.usuario) + " " + c.acao);
        const auto d = LeDireitosBotoes(*dm, c.usuario, c.acao);
        ASSERT_EQ(d.has_value(), c.esperado.has_value());
        if (d) {
            EXPECT_EQ(d->incluir, c.esperado->incluir);
            EXPECT_EQ(d->alterar, c.esperado->alterar);
            EXPECT_EQ(d->excluir, c.esperado->excluir);
        }
    }
}

}  // namespace
}  // namespace tolv
