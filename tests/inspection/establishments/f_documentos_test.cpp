// Documents of an establishment, read back from the PDFs with pdftotext: the
// registration sheet (the layout named FICESTAB, else the origin's default,
// else the sheet of the screen), the other documents ticked in the list
// (in their order, unticked after printing), the code box's checks and the
// sheet's tick kept per user.
#include <gtest/gtest.h>

#include <cstdio>

#include "framework/report/layout_json.h"
#include "inspection/establishments/f_documentos.h"
#include "tests/inspection/forms/cadastro_fixture.h"

namespace tolv {
namespace {

namespace rpt = fw::report;
using fw::data::Value;

std::string PdfTexto(const std::filesystem::path& pdf) {
    std::string out;
    FILE* p = ::popen(("pdftotext -layout '" + pdf.string() + "' - 2>/dev/null").c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
    return out;
}

//! A document: its title, then the establishment's trade name.
std::string Documento(const std::string& titulo) {
    rpt::Layout l;
    l.name = titulo;
    l.pipeline = "Estabelecimentos";
    rpt::Component t;
    t.kind = rpt::ComponentKind::Label;
    t.name = "lblTitulo";
    t.text = titulo;
    t.width = 150;
    t.height = 6;
    l.AddBand(rpt::BandKind::Title, "Titulo", 10).components.push_back(t);
    rpt::Component n;
    n.kind = rpt::ComponentKind::DBText;
    n.name = "dbtNome";
    n.pipeline = "Estabelecimentos";
    n.field = "NOME_FANTASIA";
    n.width = 150;
    n.height = 6;
    l.AddBand(rpt::BandKind::Detail, "Detalhe", 10).components.push_back(n);
    return rpt::SaveLayout(l);
}

class DocumentosTest : public CadastroTest {
protected:
    // Each preview read as it is shown, as the user sees it: a run of prints of
    // one origin within a millisecond shares a file name, the last one's.
    DocumentosTest() {
        s.Run([&] {
            uMM()._REL->MostraImpressao = [this](const DadosImpressao& d) {
                previas.push_back(d.Arquivo);
                textos_previas.push_back(PdfTexto(d.Arquivo));
            };
        });
    }
    void Grava(const std::string& nome, const std::string& descricao, const std::string& origem, bool padrao) {
        const std::string blob = Documento(descricao);
        auto att = dbs.ConnectMain();
        auto tr = att.StartTransaction();
        fw::data::fb::Execute(att, tr,
                              "INSERT INTO RELATORIO (NOME, DESCRICAO, ORIGEM, LAYOUT, FLG_PADRAO) VALUES "
                              "(:NOME, :DESCRICAO, :ORIGEM, :LAYOUT, :PADRAO)",
                              {{"NOME", Value(nome)},
                               {"DESCRICAO", Value(descricao)},
                               {"ORIGEM", Value(origem)},
                               {"LAYOUT", Value(fw::data::Bytes(blob.begin(), blob.end()))},
                               {"PADRAO", padrao ? Value("S") : Value()}});
        tr.Commit();
    }
    //! The dialog shown modally for a code, as the registry shows it.
    TfrmDocumentos& Mostra(const std::string& codigo) {
        s.Run([&] {
            f = &frmDocumentos(s.Get());
            f->edEstabelecimentos->SetText(codigo, fw::web::Fire::No);
            f->ShowModal();
        });
        return *f;
    }
    void Fecha() { s.Click(f->btnCancelar); }
    //! Prints with the sheet ticked or not; the texts of the PDFs made.
    std::vector<std::string> Imprime(bool ficha, const std::string& codigo = "") {
        const size_t antes = previas.size();
        if (!codigo.empty()) s.Type(f->edEstabelecimentos, codigo);
        s.SetValue(f->chkFichaCad, "Checked", ficha);
        s.Click(f->btnImprimir);
        std::vector<std::string> textos;
        for (size_t i = antes; i < textos_previas.size(); ++i) textos.push_back(textos_previas[i]);
        return textos;
    }
    std::vector<std::string> Marcas() {
        std::vector<std::string> out;
        const int col = f->cdsLista->FieldByName("FLG_IMP").Index();
        for (int r = 1; r <= f->cdsLista->RecordCount(); ++r) out.push_back(f->cdsLista->ValueAt(r, col).AsString());
        return out;
    }

    TfrmDocumentos* f = nullptr;
    std::vector<std::string> textos_previas;
};

TEST_F(DocumentosTest, TheSheetPrintsTheEstablishmentWithItsActivities) {
    Mostra("1");
    EXPECT_EQ(f->Caption(), ".: Documentos");
    const auto textos = Imprime(true);
    ASSERT_EQ(textos.size(), 1u);
    EXPECT_NE(previas.back().filename().string().find("Ficha_Estabelecimento"), std::string::npos);
    const std::string& t = textos[0];
    for (const char* esperado : {"FICHA CADASTRAL DE ESTABELECIMENTO", "SUPERMERCADO BOM PREÇO",
                                 "BOM PREÇO COMÉRCIO DE ALIMENTOS LTDA", "08.421.859/0001-86", "RUA TIRADENTES",
                                 "Atividades Econômicas", "4711-3/02", "4722-9/01", "31382001-749-716611-9-7",
                                 "13/11/2023", "Cadastrado em:", "11/04/2016", "Emitido em"})
        EXPECT_NE(t.find(esperado), std::string::npos) << esperado << " in\n" << t;
    EXPECT_EQ(t.find("LIVRARIA"), std::string::npos);
}

TEST_F(DocumentosTest, TheLayoutNamedForTheSheetComesFirstThenTheOriginsDefault) {
    Mostra("2");
    // Neither: the sheet of the screen.
    auto textos = Imprime(true);
    ASSERT_EQ(textos.size(), 1u);
    EXPECT_NE(textos[0].find("FICHA CADASTRAL DE ESTABELECIMENTO"), std::string::npos);
    // The origin's default.
    Grava("FICHA_PADRAO", "FICHA DA ORIGEM", TfrmDocumentos::kFicha, true);
    textos = Imprime(true);
    ASSERT_EQ(textos.size(), 1u);
    EXPECT_NE(textos[0].find("FICHA DA ORIGEM"), std::string::npos) << textos[0];
    EXPECT_NE(textos[0].find("LIVRARIA CULTURA LAVRENSE"), std::string::npos);
    // The layout named FICESTAB, even when it is not the default.
    Grava(TfrmDocumentos::kFicha, "FICHA DO MUNICIPIO", TfrmDocumentos::kFicha, false);
    textos = Imprime(true);
    ASSERT_EQ(textos.size(), 1u);
    EXPECT_NE(textos[0].find("FICHA DO MUNICIPIO"), std::string::npos) << textos[0];
    EXPECT_EQ(textos[0].find("FICHA DA ORIGEM"), std::string::npos);
}

TEST_F(DocumentosTest, TickedDocumentsPrintAfterTheSheetInOrderAndAreUntickedAfterwards) {
    Grava("DOC_B", "TERMO DE VISTORIA", TfrmDocumentos::kOrigemOutros, true);  // ticked on opening
    Grava("DOC_A", "AUTO DE INTIMACAO", TfrmDocumentos::kOrigemOutros, false);
    Grava("DOC_C", "NOTIFICACAO", TfrmDocumentos::kOrigemOutros, false);
    Mostra("4");
    ASSERT_EQ(f->cdsLista->RecordCount(), 3);
    EXPECT_EQ(Marcas(), (std::vector<std::string>{"N", "N", "S"}));  // by description
    s.Fire(f->dbgLista, "cellclick", {{"row", 0}, {"field", "FLG_IMP"}});
    s.Fire(f->dbgLista, "cellclick", {{"row", 1}, {"field", "DESCRICAO"}});  // not the tick column
    EXPECT_EQ(Marcas(), (std::vector<std::string>{"S", "N", "S"}));

    const auto textos = Imprime(true);
    ASSERT_EQ(textos.size(), 3u);
    EXPECT_NE(textos[0].find("FICHA CADASTRAL DE ESTABELECIMENTO"), std::string::npos);
    EXPECT_NE(textos[1].find("AUTO DE INTIMACAO"), std::string::npos);
    EXPECT_NE(textos[2].find("TERMO DE VISTORIA"), std::string::npos);
    for (const std::string& t : textos) EXPECT_NE(t.find("HOTEL PRINCESA DO SUL"), std::string::npos) << t;
    EXPECT_NE(previas[1].filename().string().find("rpt_Outro"), std::string::npos);
    EXPECT_EQ(Marcas(), (std::vector<std::string>{"N", "N", "N"}));

    // Printed once: a second run prints the sheet alone.
    EXPECT_EQ(Imprime(true).size(), 1u);
    // An unknown code: no sheet; the ticked document prints, with no establishment its page is blank.
    s.Fire(f->dbgLista, "cellclick", {{"row", 1}, {"field", "FLG_IMP"}});
    const auto sem = Imprime(true, "999");
    ASSERT_EQ(sem.size(), 1u);
    EXPECT_NE(previas.back().filename().string().find("rpt_Outro"), std::string::npos);
    EXPECT_EQ(sem[0].find("HOTEL"), std::string::npos);
    EXPECT_EQ(Marcas(), (std::vector<std::string>{"N", "N", "N"}));
}

TEST_F(DocumentosTest, NothingToPrintSaysSo) {
    Mostra("1");
    struct Caso {
        const char* codigo;
        bool ficha;
    };
    // Nothing ticked; the sheet ticked for an establishment that does not exist.
    for (const Caso& c : {Caso{"1", false}, Caso{"999", true}}) {
        SCOPED_TRACE(c.codigo);
        EXPECT_TRUE(Imprime(c.ficha, c.codigo).empty());
        EXPECT_EQ(Mensagens(), std::vector<std::string>{"Nada a Imprimir!"});
    }
}

TEST_F(DocumentosTest, TheCodeIsCheckedBeforeAnythingPrints) {
    Mostra("");
    struct Caso {
        const char* codigo;
        const char* mensagem;
        size_t pdfs;
    };
    const Caso casos[] = {
        {"", "Informe o Número da Estabelecimento!", 0},
        {"   ", "Informe o Número da Estabelecimento!", 0},
        {"1a", "Código do Estabelecimento informado não é um número válido!", 0},
        {"1 OR 1=1", "Código do Estabelecimento informado não é um número válido!", 0},
        {"99999999999", "Código do Estabelecimento informado não é um número válido!", 0},
        {" 3 ", "", 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.codigo);
        s.Type(f->edEstabelecimentos, c.codigo);
        EXPECT_EQ(Imprime(true).size(), c.pdfs);
        const auto m = Mensagens();
        if (*c.mensagem) {
            ASSERT_EQ(m.size(), 1u);
            EXPECT_EQ(m[0], c.mensagem);
        } else {
            EXPECT_TRUE(m.empty());
        }
    }
}

TEST_F(DocumentosTest, TheSheetsTickIsKeptForTheUser) {
    Mostra("1");
    EXPECT_FALSE(f->chkFichaCad->Checked());
    s.SetValue(f->chkFichaCad, "Checked", true);
    Fecha();
    Mostra("1");
    EXPECT_TRUE(f->chkFichaCad->Checked());
    s.SetValue(f->chkFichaCad, "Checked", false);
    Fecha();
    Mostra("1");
    EXPECT_FALSE(f->chkFichaCad->Checked());
    EXPECT_TRUE(Imprime(false).empty());
}

}  // namespace
}  // namespace tolv
