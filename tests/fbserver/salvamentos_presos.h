#pragma once
// The real program on the module's databases on a private Firebird server,
// and users of it saving new measures (the measures registry, through the
// portal's link as admin) while the test holds the key counter they all
// draw from, so that their saves wait inside the server at a known point.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/badinput/nova_providencia.h"
#include "tests/badinput/servidor_real.h"
#include "tests/fbserver/bancos_no_servidor.h"
#include "tests/support/trava_banco.h"

namespace tolv {

//! The program on the server's databases, serving once its portal answers.
struct ProgramaNoServidor {
    //! `dados`: more lines of the settings' [Dados] section; `ambiente`: more
    //! variables of its environment (TOLV_SERVIDOR_THREADS=1).
    explicit ProgramaNoServidor(const BancosNoServidor& b, const std::string& dados = "",
                                std::vector<std::string> ambiente = {})
        : porta(PortaLivre()),
          programa(ComDados(b.Ini(dir, porta), dados), dir.File("programa.log"),
                   ComSenha(std::move(ambiente), b.senha)) {
        for (int i = 0; i < 300 && programa.Vivo(); ++i) {
            const badinput::Resposta r = badinput::Pedido(porta, "GET", "/");
            if (r.status == 200) {
                portal = r.body;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        EXPECT_FALSE(portal.empty()) << programa.Saida();
    }
    static std::vector<std::string> ComSenha(std::vector<std::string> ambiente, const std::string& senha) {
        ambiente.push_back("TOLV_DADOS_SENHA=" + senha);
        return ambiente;
    }
    static std::string ComDados(const std::string& ini, const std::string& dados) {
        std::string texto = LeArquivo(ini);
        texto.insert(texto.find("[Dados]\n") + 8, dados);
        std::ofstream(ini) << texto;
        return ini;
    }
    //! The link the portal stand-in gives a demo user.
    std::string Link(const std::string& usuario) const {
        const size_t at = portal.find("data-usuario=\"" + usuario + "\" href=\"");
        EXPECT_NE(at, std::string::npos) << usuario;
        if (at == std::string::npos) return "";
        const size_t de = portal.find("href=\"", at) + 6;
        std::string link = portal.substr(de, portal.find('"', de) - de);
        for (size_t i; (i = link.find("&amp;")) != std::string::npos;) link.replace(i, 5, "&");
        return link;
    }

    TempFolder dir;
    uint16_t porta;
    Programa programa;
    std::string portal;
};

//! admin's tab on the main page, entered through the portal's link.
inline void Entra(badinput::Aba& aba, const std::string& link) {
    ASSERT_TRUE(aba.AbrePagina(link)) << aba.pagina.status;
    ASSERT_EQ(aba.Inicia().status, 200);
    ASSERT_TRUE(badinput::DoTipo(aba.comandos, "terminate").empty()) << aba.comandos.dump().substr(0, 300);
}

using badinput::AbreInclusao;
using badinput::Salvar;

//! That click posted on a connection of its own; its answer comes within two minutes.
inline std::future<badinput::Resposta> PostaSalvar(const ProgramaNoServidor& p, badinput::Aba& aba, const std::string& descricao) {
    return badinput::PostaSalvar(p.porta, aba, descricao);
}

//! How many of the program's statements wait on the key counter, once
//! `quantos` do (or a minute passed).
inline int64_t EsperamOContador(const fb::ConnectParams& sysdba, int64_t quantos) {
    const auto esperando = [&] {
        auto mon = fb::Attachment::Connect(sysdba);
        auto tr = mon.StartTransaction();
        return fb::Query(mon, tr,
                         "SELECT COUNT(*) FROM MON$STATEMENTS s JOIN MON$ATTACHMENTS a "
                         "ON a.MON$ATTACHMENT_ID = s.MON$ATTACHMENT_ID WHERE a.MON$USER = 'TOLVARINDA' "
                         "AND s.MON$STATE = 1 AND s.MON$SQL_TEXT CONTAINING 'UPDATE PK'")
            .rows.at(0)
            .at(0)
            .AsInteger();
    };
    int64_t n = 0;
    for (const auto ate = std::chrono::steady_clock::now() + std::chrono::seconds(60); (n = esperando()) < quantos && std::chrono::steady_clock::now() < ate;)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return n;
}

//! The measures' key counter, written now (as a first save would seed
//! it): a save then waits for a hold on its row, not on a row being made.
inline void SemeiaContador(const BancosNoServidor& b) {
    FirebirdServer::Isql(b.remotos.main, "SYSDBA", b.servidor.SysdbaPassword(),
                         "UPDATE OR INSERT INTO PK (TABELA, ID) VALUES ('ZQ_TBPROV', (SELECT MAXVALUE("
                         "COALESCE(MAX(PV_CODIGO), 0), COALESCE((SELECT ID FROM PK WHERE TABELA = 'ZQ_TBPROV'), 0)) "
                         "FROM ZQ_TBPROV)) MATCHING (TABELA);\nCOMMIT;\n");
}

//! The main database as its owner, who holds the counter and watches the program's statements.
inline fb::ConnectParams Sysdba(const BancosNoServidor& b) {
    return {.database = b.remotos.main, .user = "SYSDBA", .password = b.servidor.SysdbaPassword()};
}

// Users who each clicked Salvar on a new record while the server holds the
// key counter they all draw from: their saves wait inside the server.
struct SalvamentosPresos {
    std::vector<std::future<badinput::Resposta>> respostas;
    std::optional<testing::Trava> trava;  // let go first, so that no save is left waiting on it
};

inline SalvamentosPresos SalvamParados(BancosNoServidor& b, ProgramaNoServidor& p, int usuarios) {
    SalvamentosPresos presos;
    const std::string link = p.Link("admin");
    std::vector<std::unique_ptr<badinput::Aba>> abas;
    for (int i = 0; i < usuarios; ++i) {
        abas.push_back(std::make_unique<badinput::Aba>(p.porta));
        Entra(*abas.back(), link);
        AbreInclusao(*abas.back());
        if (::testing::Test::HasFatalFailure()) return presos;
    }
    SemeiaContador(b);
    const fb::ConnectParams sysdba = Sysdba(b);
    presos.trava.emplace(sysdba);
    presos.trava->Executa("UPDATE PK SET ID = ID WHERE TABELA = 'ZQ_TBPROV'");
    for (int i = 0; i < usuarios; ++i) {
        badinput::Aba& aba = *abas[size_t(i)];
        presos.respostas.push_back(PostaSalvar(p, aba, "PARADA " + std::to_string(i + 1)));
    }
    EXPECT_EQ(EsperamOContador(sysdba, usuarios), usuarios) << p.programa.Saida();
    return presos;
}

//! The measures stored whose description starts with `prefixo`, in order.
inline std::vector<std::string> Gravadas(const BancosNoServidor& b, const std::string& prefixo = "PARADA ") {
    std::vector<std::string> out;
    for (const auto& r : b.Consulta(b.remotos.main, "SELECT PV_DESCRI FROM ZQ_TBPROV WHERE PV_DESCRI STARTING WITH :P "
                                                    "ORDER BY PV_DESCRI", {{"P", prefixo}})
                             .rows)
        out.push_back(r[0].AsString());
    return out;
}

}  // namespace tolv
