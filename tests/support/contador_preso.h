#pragma once
// Saves that draw a key from a counter another connection holds (another
// program on the files, isql, or a save that does not end), each after work
// of its own: how long each took to be told the counter is busy.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/key_counter.h"
#include "framework/data/firebird/database.h"
#include "tests/support/trava_banco.h"

namespace tolv::testing {

//! `saves` saves at once, each a connection of its own (`conecta`) and a
//! transaction bound to `limite` seconds, work of `antes` and then a draw of
//! `tabela`, whose counter `principal`'s other connection holds meanwhile.
//! Each is told the counter is busy (checked here), its transaction still
//! usable; returns how long each took from the start of its transaction.
inline std::vector<std::chrono::steady_clock::duration> SalvamNoContadorPreso(
    const std::function<fw::data::fb::Attachment()>& conecta, const fw::data::fb::ConnectParams& principal,
    const std::string& tabela, int saves, int limite, std::chrono::milliseconds antes) {
    namespace fb = fw::data::fb;
    SoltaNoPrazo outra(Trava::DoContador(principal, tabela), std::chrono::seconds(limite + 30));
    std::vector<fb::Attachment> sessoes;
    for (int i = 0; i < saves; ++i) sessoes.push_back(conecta());
    std::vector<std::chrono::steady_clock::duration> levou(size_t(saves), std::chrono::steady_clock::duration::max());
    std::vector<std::string> disse(static_cast<size_t>(saves));
    std::vector<std::thread> threads;
    for (size_t i = 0; i < size_t(saves); ++i)
        threads.emplace_back([&, i] {
            const auto de = std::chrono::steady_clock::now();
            try {
                auto tr = sessoes[i].StartTransaction({.wait_limit_seconds = limite});
                Trabalha(sessoes[i], tr, antes);
                try {
                    disse[i] = "drew " + std::to_string(GeraIdentificador(sessoes[i], tr, tabela));
                } catch (const KeyCounterError& e) {
                    levou[i] = std::chrono::steady_clock::now() - de;
                    disse[i] = e.what();
                }
                // The save's transaction goes on: its rollback, or what it reads.
                fb::Query(sessoes[i], tr, "SELECT 1 FROM RDB$DATABASE");
            } catch (const std::exception& e) {
                disse[i] = e.what();
            }
        });
    for (std::thread& t : threads) t.join();
    for (const std::string& d : disse)
        EXPECT_NE(d.find(std::string(kContadorOcupado)), std::string::npos) << d;
    return levou;
}

}  // namespace tolv::testing
