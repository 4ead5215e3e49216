#pragma once
// A save held at its commit, for tests where another session's save must
// meet it: the held save has written its rows and keeps them, so a second
// save of the same rows waits for it and then fails as a conflict, however
// the two were timed. A commit trigger of the database holds, once armed,
// the next commit that wrote rows (of a named table, or any) inside the
// engine until the test lets it go. The trigger is installed before the
// program attaches (an attachment reads the commit triggers when it
// attaches); unarmed, it costs each commit one row read.

#include <chrono>
#include <istream>
#include <optional>
#include <string>

#include "framework/data/firebird/database.h"
#include "tests/support/trava_banco.h"

namespace tolv::testing {

class SeguraCommit {
public:
    //! Installs the trigger and its two tables in `banco`.
    static void Instala(const fw::data::fb::ConnectParams& banco);

    //! Holds nothing yet.
    explicit SeguraCommit(fw::data::fb::ConnectParams banco);
    //! Lets a held commit go.
    ~SeguraCommit();
    SeguraCommit(const SeguraCommit&) = delete;
    SeguraCommit& operator=(const SeguraCommit&) = delete;

    //! Arms the hold: the next commit of a transaction that inserted or
    //! changed rows of `tabela` waits (empty: one that wrote anything,
    //! deletions too). Throws while a hold is armed.
    void Segura(const std::string& tabela = {});
    //! Until a commit is held; false when none was within `limite`.
    bool Segurado(std::chrono::seconds limite = std::chrono::seconds(60));
    //! The held commit goes on; a hold no commit met is disarmed.
    void Solta();

    //! A test server's command line for the hold, `comando` its first word
    //! and `resto` the rest: "segura-commit [TABELA]", "espera-commit"
    //! (until the commit is held), "solta-commit", and "espera TEXTO" (until
    //! a statement of the program holding TEXTO runs: the second save
    //! waiting for the held one). False when it is none of these; throws
    //! when it fails.
    bool Comando(const std::string& comando, std::istream& resto);

private:
    //! Writes the hold's state in a transaction the trigger lets through.
    void Marca(const std::string& sql, const fw::data::Params& params = {});

    fw::data::fb::ConnectParams m_banco;  //!< the database whose commits are held
    std::optional<Trava> m_trava;         //!< the row the held commit waits for, while armed
};

}  // namespace tolv::testing
