/*
 * Gives a test its own databases, a session that points at them and the main data module built on
 * that session. Tests act through dm and look at the outcome over separate connections, so
 * QueryMain, QueryPhoto and Logs see just what has been committed. Carrega loads a dataset through
 * the module's cdsGet_Data, and update errors reported by the module gather in erros.
 */
#pragma once
// A session's main data module over fresh databases made from db/.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/classe_base.h"
#include "core/dm_principal.h"
#include "tests/support/test_databases.h"

namespace tolv {

namespace fb = fw::data::fb;
using fw::data::ClientDataSet;
using fw::data::Value;

struct LogRow {
    std::string usuario, acao, tabela, log;
    bool tabela_null = false;
};

class DmTest : public ::testing::Test {
protected:
    DmTest() : DmTest(std::make_unique<testing::TestDatabases>(false)) {}
    //! Over copies of `modelo`'s databases (made once per test binary).
    explicit DmTest(const testing::TestDatabases& modelo) : DmTest(testing::TestDatabases::CopiaDe(modelo)) {}

private:
    // Members are built in the order declared, so m_dbs must stay above dbs, which refers into it.
    // The session paths are filled before Tdm is made from the session; dm, declared after sessao
    // and dbs, is destroyed before both.
    explicit DmTest(std::unique_ptr<testing::TestDatabases> proprias) : m_dbs(std::move(proprias)), dbs(*m_dbs) {
        sessao.CAM_BANCO = dbs.Paths().main;
        sessao.CAM_LOG = dbs.Paths().log;
        sessao.CAM_FOTOS = dbs.Paths().photo;
        sessao.US_LOGIN = "ana.souza";
        dm = std::make_unique<Tdm>(sessao);
        dm->TrataErroAtualizacao = [this](const std::string& m, const fw::data::ClientDataSet*) { erros.push_back(m); };
    }
    std::unique_ptr<testing::TestDatabases> m_dbs;

protected:
    void ExecMain(const std::string& sql) {
        auto att = dbs.ConnectMain();
        auto tr = att.StartTransaction();
        fb::Execute(att, tr, sql);
        // Without the commit, the module's own connection would not see the change.
        tr.Commit();
    }
    fw::data::DataPacket QueryMain(const std::string& sql) {
        auto att = dbs.ConnectMain();
        auto tr = att.StartTransaction();
        return fb::Query(att, tr, sql);
    }
    fw::data::DataPacket QueryPhoto(const std::string& sql) {
        auto att = dbs.ConnectPhoto();
        auto tr = att.StartTransaction();
        return fb::Query(att, tr, sql);
    }
    std::vector<LogRow> Logs() {
        auto att = dbs.ConnectLog();
        auto tr = att.StartTransaction();
        std::vector<LogRow> out;
        // Tests address the rows by index, so the order by ID matters.
        for (const auto& r : fb::Query(att, tr, "SELECT USUARIO, ACAO, TABELA, LOG FROM LOG ORDER BY ID").rows)
            out.push_back({r[0].AsString(), r[1].AsString(), r[2].AsString(), r[3].AsString(), r[2].IsNull()});
        return out;
    }
    //! Fills a screen's dataset from a table-class statement, as the screens do.
    void Carrega(ClientDataSet& target, const TClasse_Base& cls, int numero, fw::data::Params params = {}) {
        dm->cdsGet_Data->Close();
        dm->cdsGet_Data->SetCommandText(cls.Get_SQL(TipoBanco, numero));
        dm->cdsGet_Data->Params() = std::move(params);
        dm->cdsGet_Data->OpenSetDataTo(target);
    }
    static std::string Lines(std::initializer_list<const char*> lines) {
        std::string out;
        // The last line gets its CR LF too, so an expected text ends with a line break.
        for (const char* l : lines) out += std::string(l) + "\r\n";
        return out;
    }

    testing::TestDatabases& dbs;
    DadosSessao sessao;
    std::unique_ptr<Tdm> dm;
    std::vector<std::string> erros;
};

}  // namespace tolv
