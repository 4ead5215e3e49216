#pragma once
// A test session of the module over fresh databases (demo data), logged in
// as a demo user, with its report object writing into the session's cache
// and the prints it would show kept here.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/modulos_sessao.h"
#include "framework/data/firebird/database.h"
#include "framework/web/test_session.h"
#include "inspection/forms/f_cadastro.h"
#include "reports/report_class.h"
#include "shell/main_module.h"
#include "tests/support/test_databases.h"

namespace tolv {

class CadastroTest : public ::testing::Test {
protected:
    explicit CadastroTest(const std::string& usuario = "1") {
        s.Run([&] {
            TuMM& mm = uMM();
            mm.CAM_BANCO = dbs.Paths().main;
            mm.CAM_LOG = dbs.Paths().log;
            mm.CAM_FOTOS = dbs.Paths().photo;
            mm.US_CODIGO = usuario;
            mm.US_LOGIN = "admin";
            mm._REL = std::make_shared<TReportClass>(mm.CAM_SESSAO, dm());
            mm._REL->MostraImpressao = [this](const DadosImpressao& d) { previas.push_back(d.Arquivo); };
        });
    }

    //! The session's instance of a registry, shown with a Tag.
    template <class F>
    F& Abre(int tag = 0) {
        F* f = nullptr;
        s.Run([&] {
            f = &s.Get().FormInstance<F>();
            f->SetTag(tag);
            f->Show();
        });
        return *f;
    }

    void Pesquisa(TfrmCadastro& f, const std::string& texto) {
        s.Type(f.edNome, texto);
        s.Click(f.btnPesquisa);
    }

    void ExecMain(const std::string& sql) {
        auto att = dbs.ConnectMain();
        auto tr = att.StartTransaction();
        fw::data::fb::Execute(att, tr, sql);
        tr.Commit();
    }
    fw::data::DataPacket QueryMain(const std::string& sql) {
        auto att = dbs.ConnectMain();
        auto tr = att.StartTransaction();
        return fw::data::fb::Query(att, tr, sql);
    }
    //! The descriptions of the list, in its order.
    static std::vector<std::string> Lista(TfrmCadastro& f) {
        std::vector<std::string> out;
        auto& l = *f.cdsLista;
        if (!l.Active()) return out;
        const int n = l.RecordCount();
        const int col = l.FieldByName(f.Info().descricao).Index();
        for (int r = 1; r <= n; ++r) out.push_back(l.ValueAt(r, col).AsString());
        return out;
    }
    //! The message boxes of the last post.
    std::vector<std::string> Mensagens() const { return s.Sent().Messages(); }

    testing::TestDatabases dbs;
    fw::web::TestSession s;
    std::vector<std::filesystem::path> previas;
};

}  // namespace tolv
