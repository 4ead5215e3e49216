#pragma once
// A test session of the module over fresh databases (demo data), logged in
// as a demo user, with its report object writing into the session's cache
// and the prints it would show kept here.

#include <gtest/gtest.h>

#include <algorithm>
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
    //! The descriptions of the list, in its order (every page of it).
    std::vector<std::string> Lista(TfrmCadastro& f) {
        std::vector<std::string> out;
        if (!f.cdsLista->Active()) return out;
        const fw::data::DataPacket todas = ListaInteira(f);
        size_t col = 0;
        while (col < todas.fields.size() && todas.fields[col].name != f.Info().descricao) ++col;
        for (const auto& linha : todas.rows) out.push_back(linha.at(col).AsString());
        return out;
    }
    //! Every row of the list in its order, read as the listing print reads it.
    fw::data::DataPacket ListaInteira(TfrmCadastro& f) {
        fw::data::DataPacket p;
        s.Run([&] { p = f.ListaInteira(); });
        return p;
    }
    //! How many rows the list has, on every page (the counter's total).
    static int Total(const TfrmCadastro& f) {
        const auto& l = *f.cdsLista;
        if (!l.Active()) return 0;
        return l.Window() ? l.Window()->total : l.RecordCount();
    }
    //! The row (0-based among all) of the list whose `campo` is `valor`; -1 when not listed.
    int LinhaDe(TfrmCadastro& f, const std::string& campo, const fw::data::Value& valor) {
        if (!f.cdsLista->Active()) return -1;
        const fw::data::DataPacket todas = ListaInteira(f);
        size_t col = 0;
        while (col < todas.fields.size() && todas.fields[col].name != campo) ++col;
        if (col == todas.fields.size()) return -1;
        for (size_t r = 0; r < todas.rows.size(); ++r)
            if (todas.rows[r][col] == valor) return int(r);
        return -1;
    }
    //! Pages to a row as the pager does and clicks it.
    void ClicaLinha(TfrmCadastro& f, int linha) {
        const int tamanho = std::max(f.dbgLista->PageRows(), 1);
        s.Fire(f.dbgLista, "page", {{"page", linha / tamanho}});
        s.Fire(f.dbgLista, "select", {{"row", linha}});
    }
    //! Rows ticked with Ctrl on whatever pages, the last one clicked last.
    void Marca(TfrmCadastro& f, const std::vector<int>& linhas) {
        s.SetValue(f.dbgLista, "SelectedRows", linhas);
        if (!linhas.empty()) ClicaLinha(f, linhas.back());
    }
    //! The message boxes of the last post.
    std::vector<std::string> Mensagens() const { return s.Sent().Messages(); }

    testing::TestDatabases dbs;
    fw::web::TestSession s;
    std::vector<std::filesystem::path> previas;
};

}  // namespace tolv
