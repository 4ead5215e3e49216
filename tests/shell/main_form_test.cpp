// The main page after the hand-over: the health unit settled (at once, or
// through the chooser with its audit rows), menus and side tree by the
// user's rights, tabs up to the limit, and sessions that share nothing.
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "common/prepara_formulario.h"
#include "shell/escolhe_unidade.h"
#include "shell/permissoes_pagina.h"
#include "tests/shell/modulo_fixture.h"

namespace tolv {
namespace {

using namespace fw::web;

const char* const kEntrou2 = "ENTROU NO MÓDULO TOLVARINDA (Web) -> 2-VIGILÂNCIA SANITÁRIA MUNICIPAL (Web)";
const char* const kSaiu2 = "SAIU DO MÓDULO TOLVARINDA (Web) -> 2-VIGILÂNCIA SANITÁRIA MUNICIPAL (Web)";
const char* const kEntrou1 = "ENTROU NO MÓDULO TOLVARINDA (Web) -> 1-SECRETARIA MUNICIPAL DE SAÚDE (Web)";

class Unidade : public ModuloTeste {
protected:
    static TfrmEscolhe_Unidade* Escolhe(TestSession& s) {
        for (const Json& c : s.AllSent().OfKind("showForm"))
            if (c.value("modal", false))
                if (auto* f = dynamic_cast<TfrmEscolhe_Unidade*>(s.Get().FindById(c["id"].get<uint32_t>()))) return f;
        return nullptr;
    }
    static std::vector<std::string> Nomes(TfrmEscolhe_Unidade& f) {
        std::vector<std::string> out;
        for (const auto& row : f.dbgUnidades->Rows()) out.push_back(row.at(1));
        return out;
    }
    static int UnidadeAtual(TestSession& s) {
        Tdm& d = dm(s.Get());
        return d.cdsUA()->Active() && !d.cdsUA()->IsEmpty() ? int(d.cdsUA()->FieldByName("CD_UNIDADE").AsInteger()) : 0;
    }
    //! Picks a row of the chooser's grid as a click in the browser would.
    static void Marca(TestSession& s, TfrmEscolhe_Unidade& f, int linha) {
        ASSERT_EQ(s.Fire(f.dbgUnidades, "select", {{"row", linha}}), 200);
    }
};

TEST_F(Unidade, OneUnitIsTakenAtOnceWithoutChooserOrRow) {
    auto s = AbreUsuario("1", "admin");
    ASSERT_FALSE(s->Get().Terminating());
    EXPECT_EQ(Escolhe(*s), nullptr);
    EXPECT_EQ(UnidadeAtual(*s), 1);
    TMainForm& p = Pagina(*s);
    EXPECT_EQ(p.lblUnidade_Atual->Caption(), "SECRETARIA MUNICIPAL DE SAÚDE");
    EXPECT_EQ(p.dbtNOMEFANTASIA->Caption(), "SECRETARIA MUNICIPAL DE SAÚDE");
    EXPECT_EQ(p.lblCNES->Caption(), "2761556");
    EXPECT_EQ(p.lblUsuario->Caption(), "Usuário: Fulano");
    EXPECT_EQ(p.lblCargo->Caption(), "Cargo: FISCAL");
    EXPECT_FALSE(p.pnCabecalho_Modulo->Visible());  // the header is the developer's
    EXPECT_EQ(p.lblVersion->Caption(), "Versão: 1.0.0.0 - Framework: 1.0.0");
    EXPECT_EQ(uMM(s->Get()).KVB_MODULO, "TOLVARINDA");
    EXPECT_FALSE(dm(s->Get()).cdsCliente->Active());  // read by the first print, not by the page
    // The unit-change button re-selects the same unit without any row.
    s->Click(p.btnMudanca_Unidade);
    EXPECT_EQ(Escolhe(*s), nullptr);
    EXPECT_EQ(UnidadeAtual(*s), 1);
    EXPECT_TRUE(Logs().empty());
    // Leaving the module writes the exit row of the unit.
    s.reset();
    const auto logs = Logs();
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].log, "SAIU DO MÓDULO TOLVARINDA (Web) -> 1-SECRETARIA MUNICIPAL DE SAÚDE (Web)");
    EXPECT_EQ(logs[0].usuario, "admin");
}

TEST_F(Unidade, SeveralUnitsGoThroughTheChooserAndOkWritesTheEntryRow) {
    auto s = AbreUsuario("2", "mfernandes");
    TfrmEscolhe_Unidade* f = Escolhe(*s);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Caption(), ".: Escolha uma Unidade de Saúde");
    EXPECT_EQ(Nomes(*f), (std::vector<std::string>{"SECRETARIA MUNICIPAL DE SAÚDE", "VIGILÂNCIA SANITÁRIA MUNICIPAL"}));
    // The CNES column shows the units' numbers for a user's own units too.
    EXPECT_EQ(f->dbgUnidades->Rows().at(0).at(2), "2761556");
    EXPECT_EQ(f->dbgUnidades->Rows().at(1).at(2), "6543218");
    EXPECT_TRUE(f->pnLocalizar->Visible());
    EXPECT_EQ(UnidadeAtual(*s), 0);
    EXPECT_TRUE(Logs().empty());
    // The name search moves to the first unit beginning with the typed text, in any case.
    s->Type(f->edNome, "vig");
    s->Fire(f->edNome, "change");
    EXPECT_EQ(f->UnidadeSelecionada(), 2);
    s->Click(f->btnok);
    EXPECT_EQ(Escolhe(*s), nullptr);  // closed and released: an idle session keeps no chooser
    EXPECT_EQ(UnidadeAtual(*s), 2);
    EXPECT_EQ(Pagina(*s).lblUnidade_Atual->Caption(), "VIGILÂNCIA SANITÁRIA MUNICIPAL");
    EXPECT_EQ(Pagina(*s).lblUsuario->Caption(), "Usuário: Fulano");
    const auto logs = Logs();
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].log, kEntrou2);
    EXPECT_EQ(logs[0].usuario, "mfernandes");
}

TEST_F(Unidade, NoUnitsListsEveryActiveUnit) {
    auto s = AbreUsuario("5", "hcosta");
    TfrmEscolhe_Unidade* f = Escolhe(*s);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(Nomes(*f), (std::vector<std::string>{"SECRETARIA MUNICIPAL DE SAÚDE", "UBS JARDIM GLÓRIA",
                                                   "VIGILÂNCIA SANITÁRIA MUNICIPAL"}));
    // "Cancelar" takes the highlighted unit without the entry row.
    Marca(*s, *f, 1);
    s->Click(f->btncancel);
    EXPECT_EQ(UnidadeAtual(*s), 3);
    EXPECT_TRUE(Logs().empty());
}

TEST_F(Unidade, ChangingUnitWritesTheExitRowThenTheEntryRow) {
    auto s = AbreUsuario("2", "mfernandes");
    TfrmEscolhe_Unidade* f = Escolhe(*s);
    ASSERT_NE(f, nullptr);
    Marca(*s, *f, 1);
    s->Click(f->btnok);
    ASSERT_EQ(UnidadeAtual(*s), 2);

    // The exit row is written as soon as the chooser opens again (a new one:
    // the first went once its choice was taken).
    s->Click(Pagina(*s).btnMudanca_Unidade);
    f = Escolhe(*s);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->Showing());
    auto logs = Logs();
    ASSERT_EQ(logs.size(), 2u);
    EXPECT_EQ(logs[1].log, kSaiu2);
    Marca(*s, *f, 0);
    s->Fire(f->dbgUnidades, "dblclick", {{"row", 0}});  // a double click is "Ok"
    EXPECT_EQ(UnidadeAtual(*s), 1);
    EXPECT_EQ(Pagina(*s).dbtNOMEFANTASIA->Caption(), "SECRETARIA MUNICIPAL DE SAÚDE");
    logs = Logs();
    ASSERT_EQ(logs.size(), 3u);
    EXPECT_EQ(logs[2].log, kEntrou1);
    // Exactly one field of each header line after two loads of the unit.
    int cab1 = 0;
    for (int i = 0; i < dm(s->Get()).cdsUA()->FieldCount(); ++i) cab1 += dm(s->Get()).cdsUA()->Fields(i).Name() == "CAB1";
    EXPECT_EQ(cab1, 1);
}

TEST_F(Unidade, EnterOrEscapeInTheListIsOk) {
    for (int tecla : {kKeyEnter, kKeyEscape}) {
        auto s = AbreUsuario("2", "mfernandes");
        TfrmEscolhe_Unidade* f = Escolhe(*s);
        ASSERT_NE(f, nullptr);
        Marca(*s, *f, 1);
        const size_t antes = Logs().size();
        // Other keys leave the chooser open.
        ASSERT_EQ(s->Fire(f->dbgUnidades, "keydown", {{"key", kKeyDown}}), 200);
        EXPECT_TRUE(f->Showing());
        ASSERT_EQ(s->Fire(f->dbgUnidades, "keydown", {{"key", tecla}}), 200);
        EXPECT_EQ(Escolhe(*s), nullptr) << tecla;
        EXPECT_EQ(UnidadeAtual(*s), 2);
        const auto logs = Logs();
        ASSERT_EQ(logs.size(), antes + 1) << tecla;
        EXPECT_EQ(logs.back().log, kEntrou2);
    }
}

// ---- Permissions on the page ------------------------------------------------------------

class PermissoesPagina : public ModuloTeste {};

//! The visible top-level items, and the visible leaves, of the menu bar.
std::pair<std::vector<std::string>, std::vector<std::string>> MenuVisivel(TMainForm& p) {
    std::vector<std::string> topo, folhas;
    std::function<void(Component*)> anda = [&](Component* c) {
        for (Component* x : c->Children()) {
            auto* item = dynamic_cast<MenuItem*>(x);
            if (!item || !item->Visible()) continue;
            if (c == p.pmnTopo) topo.push_back(item->Name());
            if (item->Children().empty()) folhas.push_back(item->Name());
            anda(item);
        }
    };
    anda(p.pmnTopo);
    return {topo, folhas};
}

std::vector<std::string> Arvore(TMainForm& p) {
    std::vector<std::string> out;
    for (const TreeNode& n : p.menuLateral->Nodes()) out.push_back((n.parent ? "  " : "") + n.text);
    return out;
}

TEST_F(PermissoesPagina, MenusAndSideTreeFollowTheRightsOfEachUser) {
    struct Caso {
        const char* codigo;
        const char* login;
        std::vector<std::string> topo;
        std::vector<std::string> folhas;
        std::vector<std::string> arvore;
    };
    const Caso casos[] = {
        // No rows of the module: everything.
        {"1", "admin",
         {"mn01_Cadastros", "mn02_Lancamentos", "mn03_Visitas", "mn04_Relatorios", "mn05_Utilitarios"},
         {"mn0101_Estabelecimentos", "mn0102_Agentes", "mn0103_Tecnicos", "mn0104_Procedimentos", "mn010501_Providencias",
          "mn010502_Origens", "mn010503_Finalidades", "mn010504_CNAE", "mn0201_Producao", "mn0301_Visitas", "mn0302_Agenda",
          "acControleVisitas1", "acrEstabelecimentos1", "acrRelEstabelecimentosVisistas1", "mn0401_Atividades",
          "mn0402_Visitas_Realizadas", "mn0403_Visitas_Agendadas", "acrProducao1", "acrProducaoAgente2", "mn0501_Usuarios",
          "mn0502_Perfis"},
         {"Cadastros", "  Estabelecimentos", "  Agentes", "  Técnicos/Responsáveis", "  Procedimentos", "Lançamentos",
          "  Produção Diária", "Visitas", "  Registro de Visita", "  Agendamento", "Utilitários", "  Usuários",
          "  Perfis de Usuários"}},
        // His own rows: all but the user administration.
        {"2", "mfernandes",
         {"mn01_Cadastros", "mn02_Lancamentos", "mn03_Visitas", "mn04_Relatorios", "mn05_Utilitarios"},
         {"mn0101_Estabelecimentos", "mn0102_Agentes", "mn0103_Tecnicos", "mn0104_Procedimentos", "mn010501_Providencias",
          "mn010502_Origens", "mn010503_Finalidades", "mn010504_CNAE", "mn0201_Producao", "mn0301_Visitas", "mn0302_Agenda",
          "acControleVisitas1", "acrEstabelecimentos1", "acrRelEstabelecimentosVisistas1", "mn0401_Atividades",
          "mn0402_Visitas_Realizadas", "mn0403_Visitas_Agendadas", "acrProducao1", "acrProducaoAgente2", "mn0502_Perfis"},
         {"Cadastros", "  Estabelecimentos", "  Agentes", "  Técnicos/Responsáveis", "  Procedimentos", "Lançamentos",
          "  Produção Diária", "Visitas", "  Registro de Visita", "  Agendamento", "Utilitários", "  Perfis de Usuários"}},
        // His profile's rows; the auxiliary tables and the utilities go with their last entry.
        {"3", "jcarvalho",
         {"mn01_Cadastros", "mn02_Lancamentos", "mn03_Visitas", "mn04_Relatorios"},
         {"mn0101_Estabelecimentos", "mn0103_Tecnicos", "mn0201_Producao", "mn0301_Visitas", "mn0302_Agenda",
          "mn0402_Visitas_Realizadas", "mn0403_Visitas_Agendadas", "acrProducaoAgente2"},
         {"Cadastros", "  Estabelecimentos", "  Técnicos/Responsáveis", "Lançamentos", "  Produção Diária", "Visitas",
          "  Registro de Visita", "  Agendamento"}},
        // "01. Cadastros" stays for the auxiliary tables' entries.
        {"4", "asouza",
         {"mn01_Cadastros", "mn03_Visitas"},
         {"mn0101_Estabelecimentos", "mn0103_Tecnicos", "mn010501_Providencias", "mn010502_Origens", "mn010503_Finalidades",
          "mn0302_Agenda"},
         {"Cadastros", "  Estabelecimentos", "  Técnicos/Responsáveis", "Visitas", "  Agendamento"}},
        // Rows stored in other letter cases still match.
        {"5", "hcosta", {"mn04_Relatorios"}, {"acrEstabelecimentos1", "mn0402_Visitas_Realizadas"}, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.login);
        auto s = AbreUsuario(c.codigo, c.login);
        TMainForm& p = Pagina(*s);
        const auto [topo, folhas] = MenuVisivel(p);
        EXPECT_EQ(topo, c.topo);
        EXPECT_EQ(folhas, c.folhas);
        EXPECT_EQ(Arvore(p), c.arvore);
    }
}

class TfrmRegistro : public Form {
public:
    explicit TfrmRegistro(Session& s) : Form(s) {
        for (const char* nome : {"btnIncluir", "btnAlterar", "btnExcluir"}) Add<Button>(nome)->SetName(nome);
    }
    bool Visivel(const char* nome) { return FindComponent(nome)->Visible(); }
};

TEST_F(PermissoesPagina, RegistryButtonsFollowTheRowOfTheAction) {
    struct Caso {
        const char* codigo;
        const char* login;
        const char* acao;
        bool inc, alt, exc;
    };
    for (const Caso& c : {Caso{"2", "mfernandes", "acCNAE", true, true, false},
                          Caso{"2", "mfernandes", "ACPERFIL_TOLV", false, true, false},
                          Caso{"3", "jcarvalho", "acAgenda_Visita", true, true, true},  // the profile's row
                          Caso{"3", "jcarvalho", "acAgente", true, true, true},         // no row: as they were
                          Caso{"5", "hcosta", "acrEstabelecimentos", false, false, false},
                          Caso{"1", "admin", "acEstabelecimento", true, true, true}}) {
        SCOPED_TRACE(std::string(c.login) + " " + c.acao);
        auto s = AbreUsuario(c.codigo, c.login);
        TfrmRegistro* f = nullptr;
        s->Run([&] {
            f = &s->Get().CreateForm<TfrmRegistro>();
            AplicaPermissaoBotoes(*f, c.acao);
        });
        EXPECT_EQ(f->Visivel("btnIncluir"), c.inc);
        EXPECT_EQ(f->Visivel("btnAlterar"), c.alt);
        EXPECT_EQ(f->Visivel("btnExcluir"), c.exc);
        // The same through the form's preparation with the action; none without one.
        TfrmRegistro* g = nullptr;
        TfrmRegistro* h = nullptr;
        s->Run([&] {
            g = &s->Get().CreateForm<TfrmRegistro>();
            PreparaFormulario(*g, c.acao, false);
            h = &s->Get().CreateForm<TfrmRegistro>();
            PreparaFormulario(*h, "  ", false);
        });
        EXPECT_EQ(g->Visivel("btnIncluir"), c.inc);
        EXPECT_EQ(g->Visivel("btnAlterar"), c.alt);
        EXPECT_EQ(g->Visivel("btnExcluir"), c.exc);
        EXPECT_TRUE(h->Visivel("btnIncluir") && h->Visivel("btnAlterar") && h->Visivel("btnExcluir"));
        // Handlers ask the same rows before they act.
        s->Run([&] {
            EXPECT_EQ(PermiteOperacao(c.acao, OperacaoCadastro::Incluir), c.inc);
            EXPECT_EQ(PermiteOperacao(c.acao, OperacaoCadastro::Alterar), c.alt);
            EXPECT_EQ(PermiteOperacao(c.acao, OperacaoCadastro::Excluir), c.exc);
        });
    }
}

TEST_F(PermissoesPagina, AnActionBeyondTheUsersRightsRunsNothingWhoeverCallsIt) {
    std::vector<std::string> abertos;
    for (const char* acao : {"acAgente", "acProvidencia"})
        servidor->RegistraAba(acao, [&abertos, acao](Session& s) -> Form& {
            abertos.push_back(acao);
            return s.FormInstance<TfrmRegistro>();
        });
    auto s = AbreUsuario("4", "asouza");
    TMainForm& p = Pagina(*s);
    s->Run([&] {
        EXPECT_FALSE(p.ActionList1["acAgente"].Execute());
        EXPECT_TRUE(p.ActionList1["acProvidencia"].Execute());
    });
    EXPECT_EQ(abertos, std::vector<std::string>{"acProvidencia"});
}

// ---- Tabs ----------------------------------------------------------------------------------

template <int N>
class TfrmAba : public Form {
public:
    explicit TfrmAba(Session& s) : Form(s) { SetName("frmAba" + std::to_string(N)); }
};

TEST_F(ModuloTeste, NineTabsAtMostAndEveryActionWaitsForAFreeOne) {
    const char* acoes[] = {"acEstabelecimento", "acVisita", "acOrigem", "acFinalidade", "acProcedimento",
                           "acProvidencia", "acAgenda_Visita", "acControle_Visitas", "acAgente", "acResponsavel"};
    int n = 0;
    auto registra = [&]<int... I>(std::integer_sequence<int, I...>) {
        ((servidor->RegistraAba(acoes[I], [](Session& s) -> Form& { return s.FormInstance<TfrmAba<I>>(); }), ++n), ...);
    };
    registra(std::make_integer_sequence<int, 10>{});
    ASSERT_EQ(n, 10);
    auto s = AbreUsuario("1", "admin");
    TMainForm& p = Pagina(*s);
    EXPECT_FALSE(p.pgcFrame->Visible());

    // Menu items and side-tree leaves run their actions.
    s->Click(p.ItemMenu("mn0101_Estabelecimentos"));
    EXPECT_TRUE(p.pgcFrame->Visible());
    EXPECT_EQ(p.pgcFrame->ActivePage()->Caption(), "Cad. Estabelecimentos");
    for (const TreeNode& node : p.menuLateral->Nodes())
        if (node.text == "Registro de Visita") s->Fire(p.menuLateral, "click", {{"node", node.id}});
    EXPECT_EQ(p.pgcFrame->ActivePage()->Caption(), "Registro Visita");
    s->Run([&] {
        for (int i : {2, 3, 4, 5, 6, 7, 9}) p.ActionList1[acoes[i]].Execute();
    });
    ASSERT_EQ(p.pgcFrame->PageCount(), 10);  // the home page and nine tabs
    EXPECT_TRUE(s->Sent().Messages().empty());

    // A tenth form, or one whose tab is open, shows the limit and opens nothing.
    const char* limite = "Você excedeu o número máximo de telas abertas. Feche uma das páginas e tente novamente!";
    s->Click(p.ItemMenu("mn0102_Agentes"));
    EXPECT_EQ(s->Sent().Messages(), std::vector<std::string>{limite});
    s->Click(p.ItemMenu("mn0101_Estabelecimentos"));
    EXPECT_EQ(s->Sent().Messages(), std::vector<std::string>{limite});
    EXPECT_EQ(p.pgcFrame->PageCount(), 10);

    // Closing one frees a place.
    s->Fire(p.pgcFrame->Page(3), "close");
    EXPECT_EQ(p.pgcFrame->PageCount(), 9);
    s->Click(p.ItemMenu("mn0102_Agentes"));
    EXPECT_EQ(p.pgcFrame->PageCount(), 10);
    EXPECT_EQ(p.pgcFrame->ActivePage()->Caption(), "Cad. Agentes");
    // An action whose form is not there yet does nothing.
    s->Fire(p.pgcFrame->Page(9), "close");
    s->Click(p.ItemMenu("mn010504_CNAE"));
    EXPECT_EQ(p.pgcFrame->PageCount(), 9);
    EXPECT_TRUE(s->Sent().Messages().empty());
}

TEST_F(ModuloTeste, ReadyMenuWrapsAndTheHelpersResizeAndCloseATab) {
    servidor->RegistraAba("acEstabelecimento", [](Session& s) -> Form& { return s.FormInstance<TfrmAba<0>>(); });
    servidor->RegistraAba("acAgente", [](Session& s) -> Form& { return s.FormInstance<TfrmAba<1>>(); });
    auto s = AbreUsuario("1", "admin");
    TMainForm& p = Pagina(*s);
    EXPECT_NE(p.pmnTopo->GetProperty("CssClass").get<std::string>().find("menu-em-colunas"), std::string::npos);

    s->Click(p.ItemMenu("mn0101_Estabelecimentos"));
    s->Click(p.ItemMenu("mn0102_Agentes"));
    ASSERT_EQ(p.pgcFrame->PageCount(), 3);
    Form& estab = s->Get().FormInstance<TfrmAba<0>>();
    s->Run([&] {
        const int w = p.lblVersion->Width(), h = p.lblVersion->Height();
        p.AjustarFormulario(*p.lblVersion);
        EXPECT_EQ(p.lblVersion->Width(), w + 10);
        EXPECT_EQ(p.lblVersion->Height(), h + 10);
        CloseAction acao = CloseAction::Hide;
        p.FecharFormulario(estab, acao);
    });
    // Its tab went as if closed by its button: the form detached, alive.
    ASSERT_EQ(p.pgcFrame->PageCount(), 2);
    EXPECT_EQ(p.pgcFrame->ActivePage()->Caption(), "Cad. Agentes");
    EXPECT_EQ(p.FM()->TabDe(estab), nullptr);
    EXPECT_EQ(estab.Parent(), nullptr);
    // A form without a tab closes nothing.
    s->Run([&] {
        CloseAction acao = CloseAction::Hide;
        p.FecharFormulario(estab, acao);
    });
    EXPECT_EQ(p.pgcFrame->PageCount(), 2);
}

// A hosted form that later closed on its own (shown by a lookup, say) is
// freed; the next one the menu makes, often at the same address, still has
// its tab closed when it closes itself, and stays alive to be shown again.
TEST_F(ModuloTeste, AFormMadeAfterItsForerunnerWasFreedStillLeavesItsTabWhenItCloses) {
    servidor->RegistraAba("acEstabelecimento", [](Session& s) -> Form& { return s.FormInstance<TfrmAba<0>>(); });
    auto s = AbreUsuario("1", "admin");
    TMainForm& p = Pagina(*s);
    for (int vez = 0; vez < 3; ++vez) {
        SCOPED_TRACE(vez);
        s->Click(p.ItemMenu("mn0101_Estabelecimentos"));
        ASSERT_EQ(p.pgcFrame->PageCount(), 2);
        // The tab's button detaches the form; closed again unhosted, it is freed.
        s->Fire(p.pgcFrame->Page(1), "close");
        ASSERT_EQ(p.pgcFrame->PageCount(), 1);
        s->Run([&] { s->Get().FormInstance<TfrmAba<0>>().Close(); });

        s->Click(p.ItemMenu("mn0101_Estabelecimentos"));
        ASSERT_EQ(p.pgcFrame->PageCount(), 2);
        Form* nova = &s->Get().FormInstance<TfrmAba<0>>();
        s->Run([&] { nova->Close(); });
        EXPECT_EQ(p.pgcFrame->PageCount(), 1);
        EXPECT_EQ(p.FM()->FormDe("frmAba0"), nullptr);
        EXPECT_EQ(&s->Get().FormInstance<TfrmAba<0>>(), nova);  // detached, not freed
        s->Run([&] { nova->Close(); });  // unhosted now: freed
    }
}

// ---- Sessions --------------------------------------------------------------------------------

TEST_F(ModuloTeste, SessionsShareNothing) {
    auto a = AbreUsuario("2", "mfernandes");
    auto b = AbreUsuario("4", "asouza");
    // She chooses her second unit while he got his only one.
    auto* f = &a->Get().FormInstance<TfrmEscolhe_Unidade>();
    ASSERT_EQ(a->Fire(f->dbgUnidades, "select", {{"row", 1}}), 200);
    a->Click(f->btnok);

    EXPECT_EQ(dm(a->Get()).cdsUA()->FieldByName("CD_UNIDADE").AsInteger(), 2);
    EXPECT_EQ(dm(b->Get()).cdsUA()->FieldByName("CD_UNIDADE").AsInteger(), 3);
    EXPECT_NE(&dm(a->Get()), &dm(b->Get()));
    EXPECT_EQ(uMM(a->Get()).US_LOGIN, "mfernandes");
    EXPECT_EQ(uMM(b->Get()).US_LOGIN, "asouza");
    EXPECT_EQ(Pagina(*a).lblUnidade_Atual->Caption(), "VIGILÂNCIA SANITÁRIA MUNICIPAL");
    EXPECT_EQ(Pagina(*b).lblUnidade_Atual->Caption(), "UBS JARDIM GLÓRIA");
    EXPECT_TRUE(Pagina(*a).ActionList1["acAgente"].Visible());
    EXPECT_FALSE(Pagina(*b).ActionList1["acAgente"].Visible());
    EXPECT_FALSE(Pagina(*b).ItemMenu("mn04_Relatorios")->Visible());
    EXPECT_TRUE(Pagina(*a).ItemMenu("mn04_Relatorios")->Visible());
    // Her change of unit touches nothing of his.
    a->Click(Pagina(*a).btnMudanca_Unidade);
    EXPECT_EQ(dm(b->Get()).cdsUA()->FieldByName("CD_UNIDADE").AsInteger(), 3);
    EXPECT_EQ(Pagina(*b).lblUnidade_Atual->Caption(), "UBS JARDIM GLÓRIA");
}

}  // namespace
}  // namespace tolv
