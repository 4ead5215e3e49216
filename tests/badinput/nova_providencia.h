#pragma once
// A new record of the measures registry being saved by a user: the tab on
// its edit page, and its "Salvar" click as the page posts it.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>

#include "tests/badinput/servidor_real.h"

namespace tolv::badinput {

//! On the measures registry's edit page of a new record.
inline void AbreInclusao(Aba& aba) {
    ASSERT_EQ(Executa(aba, "click", aba.Id("mn010501_Providencias")).status, 200);
    ASSERT_NE(aba.Id("btnIncluir"), 0u) << "registry not shown";
    const Passo inclui = Executa(aba, "click", aba.Id("btnIncluir"));
    ASSERT_EQ(inclui.status, 200) << inclui.corpo;
    ASSERT_TRUE(inclui.mensagens.empty()) << ::testing::PrintToString(inclui.mensagens);
}

//! The "Salvar" click of a tab with the description typed, as the page posts it.
inline fw::web::Json Salvar(Aba& aba, const std::string& descricao) {
    return {{"session", aba.sessao},
            {"token", aba.token},
            {"seq", ++aba.seq},
            {"event", "click"},
            {"component", aba.Id("btnSalvar")},
            {"params", fw::web::Json::object()},
            {"values", {{std::to_string(aba.Id("dbePV_DESCRI")), {{"Text", descricao}}}}}};
}

//! That click posted on a connection of its own; its answer comes within two minutes.
inline std::future<Resposta> PostaSalvar(uint16_t porta, Aba& aba, const std::string& descricao) {
    return std::async(std::launch::async, [porta, cookie = aba.Cookie(), corpo = Salvar(aba, descricao).dump()] {
        return Pedido(porta, "POST", "/_ev", corpo, {{"Cookie", cookie}, {"Content-Type", "application/json"}},
                      std::chrono::seconds(120));
    });
}

}  // namespace tolv::badinput
