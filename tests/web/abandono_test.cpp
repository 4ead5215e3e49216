// A click that abandons the edit ("Cancelar"), and a tab's or window's close
// alike, is not held by what was typed:
// the message refusing a box left goes unanswered, nothing typed into the
// form's data is written (the page gets the fields' values back), and the
// click runs at once. A choice or a tick still goes in; any other click
// still waits for the message.
#include <gtest/gtest.h>

#include "framework/data/client_dataset.h"
#include "framework/data/data_source.h"
#include "framework/data/field.h"
#include "framework/web/controls.h"
#include "framework/web/test_session.h"

using namespace fw::web;
using fw::data::FieldDef;
using fw::data::FieldType;

namespace {

struct Dados {
    Dados() {
        ds.SetFieldDefs({FieldDef{.name = "CODIGO", .type = FieldType::String, .size = 10},
                         FieldDef{.name = "NOME", .type = FieldType::String, .size = 40}});
        ds.CreateDataSet();
        ds.AppendRecord({"1", "CARLA"});
        ds.First();
        // A code looked up as it is written, as the module's lookups do.
        ds.FieldByName("CODIGO").OnChange = [this](fw::data::Field& f) {
            if (f.AsString() == "999") ++buscas;
        };
    }
    fw::data::ClientDataSet ds{"cdsDados"};
    fw::data::DataSource src{&ds};
    int buscas = 0;
};

class Edicao : public Form {
public:
    Edicao(Session& s, Dados& d) : Form(s) {
        SetName("frmEdicao");
        codigo = Add<Edit>();
        codigo->OnExit.Connect([this] {
            if (codigo->Text() == "999") GetSession().ShowMessage("Código não encontrado!", MessageIcon::Warning);
        });
        dbeCodigo = Add<DBEdit>();
        dbeCodigo->SetDataSource(&d.src);
        dbeCodigo->SetDataField("CODIGO");
        lembrar = Add<CheckBox>("Lembrar");
        salvar = Add<Button>("Salvar");
        salvar->OnClick.Connect([this] { ++salvos; });
        cancelar = Add<Button>("Cancelar");
        cancelar->SetAbandons(true);
        cancelar->OnClick.Connect([this] { ++cancelados; });
        // A modal window's Cancelar abandons by its result alone.
        fechar = Add<Button>("Fechar");
        fechar->SetModalResult(mrCancel);
        fechar->OnClick.Connect([this] { ++cancelados; });
    }
    Edit* codigo;
    DBEdit* dbeCodigo;
    CheckBox* lembrar;
    Button* salvar;
    Button* cancelar;
    Button* fechar;
    int salvos = 0;
    int cancelados = 0;
};

TEST(Abandono, ACancelarClickGoesPastTheRefusalOfTheBoxItLeftAndWritesNothingTyped) {
    for (const char* botao : {"cancelar", "fechar"}) {
        SCOPED_TRACE(botao);
        Dados d;
        TestSession s;
        auto& f = s.Open<Edicao>(d);
        Button* abandona = std::string(botao) == "cancelar" ? f.cancelar : f.fechar;
        EXPECT_TRUE(abandona->Abandons());
        EXPECT_FALSE(f.salvar->Abandons());
        // The box is left with a wrong code: its refusal holds the page.
        s.Type(f.codigo, "999");
        ASSERT_EQ(s.Fire(f.codigo, "exit"), 200);
        const Json recusa = s.OpenDialog();
        ASSERT_FALSE(recusa.is_null());
        EXPECT_EQ(s.Click(f.salvar), 422);
        EXPECT_EQ(f.salvos, 0);
        // Cancelar is not held: the refusal closes unanswered, the click runs.
        s.Type(f.dbeCodigo, "999");
        s.SetValue(f.lembrar, "Checked", true);
        EXPECT_EQ(s.Click(abandona), 200);
        EXPECT_EQ(f.cancelados, 1);
        const auto fechadas = s.Sent().OfKind("closeMessage");
        ASSERT_EQ(fechadas.size(), 1u);
        EXPECT_EQ(fechadas[0]["id"], recusa["id"]);
        EXPECT_TRUE(s.OpenDialog().is_null());
        // The code typed into the field is not written, nor looked up, and
        // the page shows the field's value again; the tick goes in.
        EXPECT_EQ(d.buscas, 0);
        EXPECT_EQ(d.ds.FieldByName("CODIGO").AsString(), "1");
        EXPECT_EQ(s.Sent().LastSet(int(f.dbeCodigo->Id()), "Text"), "1");
        EXPECT_TRUE(f.lembrar->Checked());
        // The page goes on as usual.
        EXPECT_EQ(s.Click(f.salvar), 200);
        EXPECT_EQ(f.salvos, 1);
    }
}

// A tab holding a box that refuses a wrong code, and a field.
class Abas : public Form {
public:
    Abas(Session& s, Dados& d) : Form(s) {
        SetName("frmAbas");
        paginas = Add<PageControl>();
        paginas->AddPage("Lista");
        cadastro = paginas->AddPage("Cadastro");
        cadastro->SetClosable(true);
        paginas->SetActivePage(cadastro, Fire::No);
        codigo = cadastro->Add<Edit>();
        codigo->OnExit.Connect([this] {
            if (codigo->Text() == "999") GetSession().ShowMessage("Código não encontrado!", MessageIcon::Warning);
        });
        dbeCodigo = cadastro->Add<DBEdit>();
        dbeCodigo->SetDataSource(&d.src);
        dbeCodigo->SetDataField("CODIGO");
    }
    PageControl* paginas;
    TabSheet* cadastro;
    Edit* codigo;
    DBEdit* dbeCodigo;
};

TEST(Abandono, ATabOrWindowClosedGoesPastTheRefusalOfTheBoxItLeftAndWritesNothingTyped) {
    for (const bool aba : {true, false}) {
        SCOPED_TRACE(aba ? "aba" : "janela");
        Dados d;
        TestSession s;
        auto& f = s.Open<Abas>(d);
        s.Type(f.codigo, "999");
        ASSERT_EQ(s.Fire(f.codigo, "exit"), 200);
        const Json recusa = s.OpenDialog();
        ASSERT_FALSE(recusa.is_null());
        s.Type(f.dbeCodigo, "999");
        const uint32_t campo = f.dbeCodigo->Id();
        EXPECT_EQ(s.Fire(aba ? static_cast<Component*>(f.cadastro) : &f, "close"), 200);
        const auto fechadas = s.Sent().OfKind("closeMessage");
        ASSERT_EQ(fechadas.size(), 1u);
        EXPECT_EQ(fechadas[0]["id"], recusa["id"]);
        EXPECT_TRUE(s.OpenDialog().is_null());
        EXPECT_EQ(d.buscas, 0);
        EXPECT_EQ(d.ds.FieldByName("CODIGO").AsString(), "1");
        if (aba) {
            EXPECT_EQ(f.paginas->PageCount(), 1);
        } else {
            EXPECT_FALSE(f.Showing());
            EXPECT_EQ(s.Sent().LastSet(int(campo), "Text"), "1");
        }
    }
}

TEST(Abandono, AnyOtherClickWritesWhatWasTyped) {
    Dados d;
    TestSession s;
    auto& f = s.Open<Edicao>(d);
    s.Type(f.dbeCodigo, "999");
    EXPECT_EQ(s.Click(f.salvar), 200);
    EXPECT_EQ(d.buscas, 1);
    EXPECT_EQ(d.ds.FieldByName("CODIGO").AsString(), "999");
}

TEST(Abandono, WhatWasTypedIntoAnotherWindowStillGoesIn) {
    Dados d, outros;
    TestSession s;
    auto& f = s.Open<Edicao>(d);
    auto& outra = s.Open<Edicao>(outros);
    s.Type(f.dbeCodigo, "2");
    s.Type(outra.dbeCodigo, "999");
    EXPECT_EQ(s.Click(outra.cancelar), 200);
    EXPECT_EQ(d.ds.FieldByName("CODIGO").AsString(), "2");
    EXPECT_EQ(outros.ds.FieldByName("CODIGO").AsString(), "1");
    EXPECT_EQ(outros.buscas, 0);
}

TEST(Abandono, ABlockingQuestionStillHoldsCancelar) {
    Dados d;
    TestSession s;
    auto& f = s.Open<Edicao>(d);
    s.Run([&] { f.salvar->OnClick.Connect([&] { s.Get().MessageDialog("Salvar?", MessageIcon::Question, mbYesNo); }); });
    ASSERT_EQ(s.Click(f.salvar), 200);
    ASSERT_FALSE(s.OpenDialog().is_null());
    EXPECT_EQ(s.Click(f.cancelar), 422);
    EXPECT_EQ(f.cancelados, 0);
}

}  // namespace
