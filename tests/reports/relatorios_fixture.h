#pragma once
// A test session of the module over fresh demo databases, in the
// inspection unit (2), with its report object writing into the session's
// cache; the prints it would show are kept here. Helpers read a PDF back
// as text and as word boxes.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "common/modulos_sessao.h"
#include "core/dm_principal.h"
#include "framework/data/firebird/database.h"
#include "framework/web/test_session.h"
#include "reports/report_class.h"
#include "shell/main_module.h"
#include "tests/support/test_databases.h"

namespace tolv {

inline std::string Executa(const std::string& comando) {
    std::string out;
    FILE* p = ::popen(comando.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
    return out;
}

//! `pdftotext -layout` of a file.
inline std::string TextoPdf(const std::filesystem::path& pdf) {
    return Executa("pdftotext -layout '" + pdf.string() + "' - 2>/dev/null");
}

//! One word of a PDF page as pdftotext -bbox places it (points).
struct PalavraPdf {
    int pagina = 0;
    double pagina_largura = 0, pagina_altura = 0;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::string texto;
};

inline std::vector<PalavraPdf> PalavrasPdf(const std::filesystem::path& pdf) {
    const std::string html = Executa("pdftotext -bbox '" + pdf.string() + "' - 2>/dev/null");
    std::vector<PalavraPdf> out;
    const std::regex page(R"re(<page width="([\d.]+)" height="([\d.]+)">)re");
    const std::regex word(R"re(<word xMin="([\d.-]+)" yMin="([\d.-]+)" xMax="([\d.-]+)" yMax="([\d.-]+)">([^<]*)</word>)re");
    int pagina = 0;
    double w = 0, h = 0;
    size_t pos = 0;
    while (pos < html.size()) {
        const size_t fim = html.find('\n', pos);
        const std::string linha = html.substr(pos, fim == std::string::npos ? std::string::npos : fim - pos);
        pos = fim == std::string::npos ? html.size() : fim + 1;
        std::smatch m;
        if (std::regex_search(linha, m, page)) {
            ++pagina;
            w = std::stod(m[1]);
            h = std::stod(m[2]);
        } else if (std::regex_search(linha, m, word)) {
            out.push_back({pagina, w, h, std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4]), m[5]});
        }
    }
    return out;
}

class RelatoriosTest : public ::testing::Test {
protected:
    RelatoriosTest() {
        s.Run([&] {
            TuMM& mm = uMM();
            mm.CAM_BANCO = dbs().Paths().main;
            mm.CAM_LOG = dbs().Paths().log;
            mm.CAM_FOTOS = dbs().Paths().photo;
            mm.US_CODIGO = "1";
            mm.US_LOGIN = "admin";
            dm().CarregaUnidade(2);
            mm._REL = std::make_shared<TReportClass>(mm.CAM_SESSAO, dm());
            mm._REL->MostraImpressao = [this](const DadosImpressao& d) { previas.push_back(d.Arquivo); };
        });
    }

    testing::TestDatabases& dbs() { return m_dbs; }

    //! A fresh dialog of class F, shown as the menu shows it.
    template <class F>
    F& Abre() {
        F* f = nullptr;
        s.Run([&] {
            f = &s.Get().CreateForm<F>();
            f->Show();
        });
        return *f;
    }

    //! Sets what a user would have typed or chosen, as his next event would.
    void Texto(fw::web::Edit* e, const std::string& t) {
        s.Run([&] { e->SetText(t, fw::web::Fire::No); });
    }
    template <class C>
    void Indice(C* c, int i) {
        s.Run([&] { c->SetItemIndex(i, fw::web::Fire::No); });
    }

    void ExecMain(const std::string& sql) {
        auto att = dbs().ConnectMain();
        auto tr = att.StartTransaction();
        fw::data::fb::Execute(att, tr, sql);
        tr.Commit();
    }

    std::vector<std::string> Mensagens() const { return s.Sent().Messages(); }

    testing::TestDatabases m_dbs;  //!< demo data; made before the session
    fw::web::TestSession s;
    std::vector<std::filesystem::path> previas;
};

}  // namespace tolv
