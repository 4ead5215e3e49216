#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "core/key_counter.h"
#include "framework/util/named_lock.h"
#include "tests/support/contador_preso.h"
#include "tests/support/test_databases.h"

namespace tolv {
namespace {

namespace fb = fw::data::fb;

class KeyCounterTest : public ::testing::Test {
protected:
    KeyCounterTest() : dbs(false), att(dbs.ConnectMain()) {}

    //! Runs a statement in its own committed transaction.
    void Exec(const std::string& sql) {
        auto tr = att.StartTransaction();
        fb::Execute(att, tr, sql);
        tr.Commit();
    }
    //! One draw outside any save: its own transaction, committed at once.
    int Draw(const std::string& tabela) {
        auto tr = att.StartTransaction();
        const int key = GeraIdentificador(att, tr, tabela);
        tr.Commit();
        return key;
    }
    fw::data::Value Stored(const std::string& tabela) {
        auto tr = att.StartTransaction();
        const auto p = fb::Query(att, tr, "SELECT ID FROM PK WHERE TABELA = :T", {{"T", tabela}});
        return p.rows.empty() ? fw::data::Value("missing") : p.rows[0][0];
    }

    testing::TestDatabases dbs;
    fb::Attachment att;
};

TEST_F(KeyCounterTest, MissingCounterIsSeeded) {
    Exec("INSERT INTO RUAS (CD_LOGRADOURO, NOME) VALUES (57, 'A')");
    Exec("INSERT INTO RUAS (CD_LOGRADOURO, NOME) VALUES (3, 'B')");
    EXPECT_EQ(Draw("RUAS"), 58);
    EXPECT_EQ(Stored("RUAS").AsInteger(), 58);
    EXPECT_EQ(Draw("ruas"), 59);  // same counter whatever the case
    EXPECT_EQ(Draw("TIPOLOGR"), 1);  // empty table

    // A text key counts as its number.
    Exec("INSERT INTO REGIAO (CD_BAIRRO, DESCRICAO) VALUES ('00012', 'X')");
    Exec("INSERT INTO REGIAO (CD_BAIRRO, DESCRICAO) VALUES ('00009', 'Y')");
    EXPECT_EQ(Draw("REGIAO"), 13);

    // Two-column key, or no table at all (a series of the caller's own): 1.
    Exec("INSERT INTO PERMISSAO (CODIGO, OPCAO) VALUES (90, 'acX')");
    EXPECT_EQ(Draw("PERMISSAO"), 1);
    EXPECT_EQ(Draw("PERMISSAO"), 2);
    EXPECT_EQ(Draw("CADSOCIAL-0000012"), 1);
    // A hostile name is only data.
    EXPECT_EQ(Draw("X' OR 1=1 --"), 1);
    EXPECT_EQ(Stored("X' OR 1=1 --").AsInteger(), 1);
}

TEST_F(KeyCounterTest, NullCounterRestartsAndRollbackGivesTheKeyBack) {
    Exec("INSERT INTO PK (TABELA, ID) VALUES ('TIPO_ANEXO', NULL)");
    EXPECT_EQ(Draw("TIPO_ANEXO"), 1);
    EXPECT_EQ(Draw("TIPO_ANEXO"), 2);
    {
        auto tr = att.StartTransaction();
        EXPECT_EQ(GeraIdentificador(att, tr, "TIPO_ANEXO"), 3);
        EXPECT_EQ(GeraIdentificador(att, tr, "TIPO_ANEXO"), 4);
        tr.Rollback();
    }
    EXPECT_EQ(Draw("TIPO_ANEXO"), 3);

    // A counter moved by another session after this one's transaction began.
    auto other = dbs.ConnectMain();
    auto tr = att.StartTransaction();
    {
        auto tr2 = other.StartTransaction();
        fb::Execute(other, tr2, "UPDATE PK SET ID = 12 WHERE TABELA = 'TIPO_ANEXO'");
        tr2.Commit();
    }
    EXPECT_EQ(GeraIdentificador(att, tr, "TIPO_ANEXO"), 13);
    tr.Commit();
}

TEST_F(KeyCounterTest, FailuresCarryTheFixedText) {
    // A database without the counter table.
    testing::TempFolder folder;
    auto empty = testing::CreateEmptyDatabase(folder.File("empty.fdb"));
    auto tr = empty.StartTransaction();
    try {
        GeraIdentificador(empty, tr, "RUAS");
        FAIL() << "no error";
    } catch (const KeyCounterError& e) {
        const std::string msg = e.what();
        EXPECT_EQ(msg.rfind("[Server error: 6191] Erro ao gerar identificador de registro!\r-> ", 0), 0u) << msg;
        EXPECT_NE(msg.find("PK"), std::string::npos) << msg;
    }

    // A counter held by a transaction that never ends: the draw gives up
    // after its bounded number of tries instead of spinning for ever.
    Exec("INSERT INTO PK (TABELA, ID) VALUES ('RUAS', 5)");
    auto holder = dbs.ConnectMain();
    auto held = holder.StartTransaction();
    fb::Execute(holder, held, "UPDATE PK SET ID = 6 WHERE TABELA = 'RUAS'");
    auto no_wait = att.StartTransaction({.wait = false});
    try {
        GeraIdentificador(att, no_wait, "RUAS");
        FAIL() << "no error";
    } catch (const KeyCounterError& e) {
        const std::string msg = e.what();
        EXPECT_EQ(msg, std::string(kErroGeraIdentificador) + "\r-> O contador de RUAS não avançou após " +
                           std::to_string(kTentativasGeraIdentificador) + " tentativas.");
    }
    held.Rollback();
    no_wait.Rollback();
    EXPECT_EQ(Draw("RUAS"), 6);
}

// Eight sessions drawing at once wait for one another on the counter's
// row; with a bound on their waits (a click's limit) as without one, every
// draw gets its key.
TEST_F(KeyCounterTest, ConcurrentDrawsNeverRepeatNorSkip) {
    constexpr int kThreads = 8;
    constexpr int kDraws = 40;
    Exec("INSERT INTO RUAS (CD_LOGRADOURO, NOME) VALUES (100, 'A')");  // seeded concurrently too
    int inicio = 100;
    for (const fb::TransactionOptions opcoes : {fb::TransactionOptions{}, fb::TransactionOptions{.wait_limit_seconds = 10}}) {
        SCOPED_TRACE(opcoes.wait_limit_seconds);
        std::vector<std::vector<int>> keys(kThreads);
        std::vector<std::string> errors(kThreads);
        std::atomic<bool> go{false};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                try {
                    auto own = dbs.ConnectMain();
                    while (!go) std::this_thread::yield();
                    for (int i = 0; i < kDraws; ++i) {
                        auto tr = own.StartTransaction(opcoes);
                        keys[t].push_back(GeraIdentificador(own, tr, "RUAS"));
                        tr.Commit();
                    }
                } catch (const std::exception& e) {
                    errors[t] = e.what();
                }
            });
        }
        go = true;
        for (auto& th : threads) th.join();
        std::vector<int> all;
        for (int t = 0; t < kThreads; ++t) {
            EXPECT_EQ(errors[t], "") << "thread " << t;
            EXPECT_TRUE(std::is_sorted(keys[t].begin(), keys[t].end()));
            all.insert(all.end(), keys[t].begin(), keys[t].end());
        }
        std::sort(all.begin(), all.end());
        ASSERT_EQ(all.size(), size_t{kThreads * kDraws});
        for (size_t i = 0; i < all.size(); ++i) ASSERT_EQ(all[i], inicio + 1 + static_cast<int>(i)) << "duplicate or gap";
        inicio += kThreads * kDraws;
        EXPECT_EQ(Stored("RUAS").AsInteger(), inicio);
    }
}

// Saves queued on a counter another save holds draw in the order they came
// once it commits, whatever order the engine would wake them in.
TEST_F(KeyCounterTest, SavesQueuedOnTheCounterDrawInTheOrderTheyCame) {
    Exec("INSERT INTO PK (TABELA, ID) VALUES ('RUAS', 1)");
    auto holder = att.StartTransaction();
    ASSERT_EQ(GeraIdentificador(att, holder, "RUAS"), 2);

    const std::string linha = att.Database() + "\x1fPK\x1fRUAS";
    const auto ate = [&](size_t n) {  // the counter's line holds n, holder included
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (fw::util::NamedLock::Queue(linha) != n)
            if (std::chrono::steady_clock::now() > limite) return false;
            else std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return true;
    };
    constexpr int kSaves = 5;
    std::vector<fb::Attachment> sessoes;
    for (int i = 0; i < kSaves; ++i) sessoes.push_back(dbs.ConnectMain());
    std::vector<std::pair<int, int>> chaves;  // (save, key) in the order drawn
    std::mutex mutex;
    std::vector<std::thread> saves;
    for (int i = 0; i < kSaves; ++i) {
        saves.emplace_back([&, i] {
            auto tr = sessoes[size_t(i)].StartTransaction({.wait_limit_seconds = 60});
            const int key = GeraIdentificador(sessoes[size_t(i)], tr, "RUAS");
            {
                const std::lock_guard lock(mutex);
                chaves.emplace_back(i, key);
            }
            tr.Commit();
        });
        if (!ate(size_t(i) + 2)) {
            ADD_FAILURE() << "save " << i << " not in line";
            break;
        }
    }
    EXPECT_TRUE(chaves.empty());
    holder.Commit();
    for (auto& t : saves) t.join();
    std::vector<std::pair<int, int>> esperadas;
    for (int i = 0; i < kSaves; ++i) esperadas.emplace_back(i, 3 + i);
    EXPECT_EQ(chaves, esperadas);
    EXPECT_EQ(Stored("RUAS").AsInteger(), 2 + kSaves);
}

// Four saves draw from a counter another program holds, each after work of
// its own that took half its bound: the one at the counter's row and
// those in the program's line (the next one handed the line when the first
// gives up too) are each told so within the bound and a second, counted from
// the save's start.
TEST_F(KeyCounterTest, SavesQueuedOnAHeldCounterGiveUpWithinTheirBound) {
    constexpr int kLimite = 3;
    Exec("INSERT INTO PK (TABELA, ID) VALUES ('RUAS', 1)");
    const auto levou = testing::SalvamNoContadorPreso([&] { return dbs.ConnectMain(); }, {.database = dbs.Paths().main},
                                                      "RUAS", 4, kLimite, std::chrono::milliseconds(1500));
    for (const auto d : levou)
        EXPECT_LT(d, std::chrono::seconds(kLimite + 1))
            << std::chrono::duration_cast<std::chrono::milliseconds>(d).count() << " ms";
    EXPECT_EQ(Draw("RUAS"), 2);  // nothing drawn, nor any attachment left cancelled
}

}  // namespace
}  // namespace tolv
