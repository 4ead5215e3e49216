// Forged event posts over HTTP for what a user's page hides, greys out or
// covers: each is refused before anything runs (no tab opens, no dialog
// shows, no row is written), and the session goes on. asouza (user 4) may
// not open the agents registry and may not delete measures; mfernandes
// (user 2) starts with the unit chooser open.
#include <gtest/gtest.h>

#include "tests/badinput/servidor_real.h"

namespace tolv::badinput {
namespace {

class Direitos : public ::testing::Test {
protected:
    void Entra(Aba& aba, const std::string& usuario) {
        ASSERT_TRUE(aba.AbrePagina(std::string(TUniServerModule::kEntrada) + "?user=" + srv.Entrega(srv.Registro(usuario))));
        ASSERT_EQ(aba.Inicia().status, 200);
    }
    fw::data::DataPacket Le(const std::string& sql) {
        auto att = fw::data::fb::Attachment::Connect({.database = srv.dbs.Paths().main});
        auto tr = att.StartTransaction();
        return fw::data::fb::Query(att, tr, sql);
    }
    int64_t Logs() {
        auto att = srv.dbs.ConnectLog();
        auto tr = att.StartTransaction();
        return fw::data::fb::Query(att, tr, "SELECT COUNT(*) FROM LOG").rows[0][0].AsInteger();
    }
    //! Refused before any handler ran: no window, tab, dialog or row.
    static void Recusado(const Resposta& r) { EXPECT_EQ(r.status, 422) << r.body.substr(0, 200); }

    ServidorReal srv;
};

TEST_F(Direitos, ForgedPostsForWhatThePageDoesNotOfferAreRefused) {
    Aba a{srv.Porta()};
    Entra(a, "4");
    const int64_t logs = Logs();
    const auto provs = Le("SELECT PV_CODIGO, PV_DESCRI FROM ZQ_TBPROV ORDER BY PV_CODIGO").rows;

    // The agents entry is on the page, hidden; its click opens nothing.
    ASSERT_NE(a.Id("mn0102_Agentes"), 0u);
    Recusado(a.Evento("click", a.Id("mn0102_Agentes")));
    // A tree node her tree does not hold (another user's number).
    Recusado(a.Evento("click", a.Id("menuLateral"), {{"node", 40}}));

    // The measures registry, which she may open.
    ASSERT_EQ(a.Evento("click", a.Id("mn010501_Providencias")).status, 200);
    ASSERT_NE(a.Id("btnExcluir"), 0u);
    ASSERT_EQ(a.Evento("click", a.Id("btnPesquisa")).status, 200);
    // Excluir is hidden from her: no question, no deletion.
    Recusado(a.Evento("click", a.Id("btnExcluir")));
    // Salvar is greyed out while nothing is edited.
    Recusado(a.Evento("click", a.Id("btnSalvar")));
    // A value for the description on the edit page the list page hides:
    // dropped, so an Alterar and Salvar right after keep the stored text.
    const std::string descricao = std::to_string(a.Id("dbePV_DESCRI"));
    const std::string codigo = std::to_string(a.Id("dbePV_CODIGO"));
    EXPECT_EQ(a.Evento("click", a.Id("btnPesquisa"), Json::object(), {{descricao, {{"Text", "OCULTO"}}}}).status, 200);
    ASSERT_EQ(a.Evento("click", a.Id("btnAlterar")).status, 200);
    ASSERT_EQ(a.Evento("click", a.Id("btnSalvar")).status, 200);
    EXPECT_EQ(Le("SELECT PV_DESCRI FROM ZQ_TBPROV ORDER BY PV_CODIGO").rows[0][0].AsString(), provs[0][1].AsString());

    // Alterar locks the key: a value for it is ignored, the description goes in.
    ASSERT_EQ(a.Evento("click", a.Id("btnAlterar")).status, 200);
    Recusado(a.Evento("click", a.Id("btnIncluir")));  // greyed out while editing
    const Resposta salvo = a.Evento("click", a.Id("btnSalvar"), Json::object(),
                                    {{codigo, {{"Text", "999"}}}, {descricao, {{"Text", "ORIENTAÇÃO REVISTA"}}}});
    ASSERT_EQ(salvo.status, 200);
    auto depois = Le("SELECT PV_CODIGO, PV_DESCRI FROM ZQ_TBPROV ORDER BY PV_CODIGO").rows;
    ASSERT_EQ(depois.size(), provs.size());
    EXPECT_EQ(depois[0][0].AsInteger(), provs[0][0].AsInteger());
    EXPECT_EQ(depois[0][1].AsString(), "ORIENTAÇÃO REVISTA");
    for (size_t i = 1; i < depois.size(); ++i) EXPECT_EQ(depois[i][1].AsString(), provs[i][1].AsString());
    EXPECT_EQ(Le("SELECT COUNT(*) FROM ZQ_TBPROV WHERE PV_CODIGO = 999").rows[0][0].AsInteger(), 0);
    EXPECT_LE(Logs(), logs + 2);  // only the changes she was allowed

    // A control of a closed tab.
    const uint32_t pesquisa = a.Id("btnPesquisa");
    ASSERT_EQ(a.Evento("close", a.Id("UniTabSheetfrmProvidencias")).status, 200);
    const Resposta fechado = a.Evento("click", pesquisa);
    EXPECT_GE(fechado.status, 400);
    EXPECT_LT(fechado.status, 500);

    // Her session goes on; the agents registry never opened.
    EXPECT_EQ(a.Evento("click", a.Id("mn010501_Providencias")).status, 200);
    EXPECT_EQ(a.Id("frmAgentes"), 0u);
}

TEST_F(Direitos, TheEstablishmentRegisterAndItsAttachmentsFollowTheUsersRights) {
    // hcosta has no right on the register: its entry opens nothing.
    Aba h{srv.Porta()};
    Entra(h, "5");
    if (h.Id("frmEscolhe_Unidade")) {
        ASSERT_EQ(h.Evento("click", h.Id("btnok")).status, 200);
    }
    ASSERT_NE(h.Id("mn0101_Estabelecimentos"), 0u);
    Recusado(h.Evento("click", h.Id("mn0101_Estabelecimentos")));
    EXPECT_EQ(h.Id("frmEstabelecimento"), 0u);

    // asouza may insert and change establishments, not delete them.
    Aba a{srv.Porta()};
    Entra(a, "4");
    const auto antes = Le("SELECT COUNT(*) FROM ZQ_ESTABELECIMENTO").rows[0][0].AsInteger();
    ASSERT_EQ(a.Evento("click", a.Id("mn0101_Estabelecimentos")).status, 200);
    ASSERT_NE(a.Id("frmEstabelecimento"), 0u);
    ASSERT_EQ(a.Evento("click", a.Id("btnPesquisa")).status, 200);
    ASSERT_EQ(a.Evento("select", a.Id("dbgLista"), {{"row", 1}}).status, 200);
    Recusado(a.Evento("click", a.Id("btnExcluir")));
    // A merge deletes an establishment: hidden from her too.
    Recusado(a.Evento("click", a.Id("btnUnificar")));
    EXPECT_EQ(Le("SELECT COUNT(*) FROM ZQ_ESTABELECIMENTO").rows[0][0].AsInteger(), antes);

    // The attachments of the selected establishment open; deleting one is hidden.
    const uint32_t anexos = a.Id("btnAnexos");
    ASSERT_EQ(a.Evento("click", anexos).status, 200);
    ASSERT_NE(a.Id("frmAnexos_Estabelecimento"), 0u);
    Recusado(a.Evento("click", a.Id("btnExcluir")));
    EXPECT_EQ(a.Evento("click", a.Id("btnFechar")).status, 200);
}

TEST_F(Direitos, NothingBeneathTheUnitChooserAnswersUntilAUnitIsChosen) {
    Aba a{srv.Porta()};
    Entra(a, "2");
    ASSERT_NE(a.Id("frmEscolhe_Unidade"), 0u);
    Recusado(a.Evento("click", a.Id("mn010501_Providencias")));
    Recusado(a.Evento("click", a.Id("btnMudanca_Unidade")));
    // The chooser itself answers.
    EXPECT_EQ(a.Evento("click", a.Id("btnok")).status, 200);
    EXPECT_EQ(a.Evento("click", a.Id("mn010501_Providencias")).status, 200);
    EXPECT_NE(a.Id("btnPesquisa"), 0u);
}

}  // namespace
}  // namespace tolv::badinput
