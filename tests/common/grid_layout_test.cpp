// Grid layouts per user: the layout text, applying it to a grid whose
// columns changed, the store, and the grid tools by menu caption.
#include <gtest/gtest.h>

#include <fstream>

#include "common/dm_funcoes_grid.h"
#include "common/grid_layout.h"
#include "common/imprime_grid.h"
#include "framework/data/data_source.h"
#include "framework/web/components/grid_menu.h"
#include "framework/web/controls.h"
#include "framework/web/test_session.h"
#include "tests/core/dm_fixture.h"

namespace tolv {
namespace {

using fw::data::FieldDef;
using fw::data::FieldType;
using namespace fw::web;

// Three records whose VALOR adds up to 6.75, the sum checked later. The display label of NOME
// serves as a title where a column has none. The source points at the dataset, so ds is declared
// first and destroyed last.
struct Pessoas {
    Pessoas() {
        ds.SetFieldDefs({FieldDef{.name = "CODIGO", .type = FieldType::Integer},
                         FieldDef{.name = "NOME", .type = FieldType::String, .size = 40, .display_label = "Nome completo"},
                         FieldDef{.name = "VALOR", .type = FieldType::Float}});
        ds.CreateDataSet();
        ds.AppendRecord({Value(1), Value("ANA SILVA"), Value(1.5)});
        ds.AppendRecord({Value(2), Value("SILVANO COSTA"), Value(2.25)});
        ds.AppendRecord({Value(3), Value("JOSE DA SILVA"), Value(3.0)});
        ds.First();
    }
    fw::data::ClientDataSet ds{"cdsPessoas"};
    fw::data::DataSource src{&ds};
};

// The design the layouts are compared with: CODIGO 60, NOME 200, VALOR 80. The grid keeps a
// pointer into Pessoas, so the tests declare the records before the session that owns the form.
class TfrmGrade : public Form {
public:
    TfrmGrade(Session& s, Pessoas& p) : Form(s) {
        SetName("frmGrade");
        dbgLista = Add<DBGrid>();
        dbgLista->SetName("dbgLista");
        dbgLista->SetDataSource(&p.src);
        dbgLista->AddColumn("CODIGO", "Código", 60);
        dbgLista->AddColumn("NOME", "", 200);
        dbgLista->AddColumn("VALOR", "Valor", 80);
        pmLista = Add<GridMenu>();
        pmLista->SetItems({"Copiar", "Colar"});
    }
    DBGrid* dbgLista;
    GridMenu* pmLista;
};

// Sums up the columns in grid order as field, a minus sign if hidden, then width: a hidden CODIGO
// of width 40 gives "CODIGO-40".
std::vector<std::string> Campos(const Grid& g) {
    std::vector<std::string> out;
    for (const auto& c : g.Columns()) out.push_back(c.field + (c.visible ? "" : "-") + std::to_string(c.width));
    return out;
}

TEST(GridLayout, TextAndApplying) {
    Pessoas p;
    TestSession s;
    auto& f = s.Open<TfrmGrade>(p);
    // Columns are numbered by their place in the grid, from 0. NOME was added with an empty title,
    // so the text carries the field's display label instead.
    EXPECT_EQ(GetColunasJSON(*f.dbgLista),
              R"([{"column":0,"title":"Código","fieldName":"CODIGO","width":60,"visible":true},)"
              R"({"column":1,"title":"Nome completo","fieldName":"NOME","width":200,"visible":true},)"
              R"({"column":2,"title":"Valor","fieldName":"VALOR","width":80,"visible":true}])");

    // A renamed field still matches by its title; an empty field name matches
    // by title only; a column nothing saved matches keeps its settings.
    SetColunasJSON(*f.dbgLista,
                   R"([{"column":0,"title":"Valor","fieldName":"VALOR_ANTIGO","width":50,"visible":true},)"
                   R"({"column":2,"title":"Código","fieldName":"","width":40,"visible":false},)"
                   R"({"column":1,"title":"Sumiu","fieldName":"SUMIU","width":10,"visible":true}])");
    // VALOR goes to place 0 by its title and CODIGO to place 2, hidden, though its entry comes
    // second in the text. The entry for SUMIU finds no column, which leaves NOME at place 1 with
    // its 200.
    EXPECT_EQ(Campos(*f.dbgLista), (std::vector<std::string>{"VALOR50", "NOME200", "CODIGO-40"}));

    // A text stored in the single-byte code page of older installations.
    SetColunasJSON(*f.dbgLista, "[{\"column\":0,\"title\":\"C\xf3" "digo\",\"fieldName\":\"\",\"width\":70,\"visible\":true}]");
    // Byte F3 is the ó of "Código" in that code page, so the title matches once converted. CODIGO
    // moves to the front and is visible again; the two columns not mentioned keep their order
    // behind it.
    EXPECT_EQ(Campos(*f.dbgLista), (std::vector<std::string>{"CODIGO70", "VALOR50", "NOME200"}));
    // The layout must be an array; an object raises instead of being taken as an empty layout.
    EXPECT_THROW(SetColunasJSON(*f.dbgLista, "{}"), std::exception);
}

TEST(GridLayout, PatternMatching) {
    const std::tuple<const char*, const char*, bool> casos[] = {
        {"JOSE DA SILVA", "%SILVA%", true}, {"SILVANO", "%SILVA%", true}, {"ANA SILVA", "%SILVA", true},
        {"ANA SILVAS", "%SILVA", false},    {"ANA", "A_A", true},         {"ana silva", "%SILVA%", false},
        {"", "%", true},                    {"ABC", "%B%C", true},        {"ABCBD", "%B%D", true},
    };
    // As in SQL LIKE, % stands for any run of characters, even none, and _ for exactly one; case
    // matters. Without a closing % the text must end there, so "%SILVA" refuses "ANA SILVAS".
    for (const auto& [t, p, ok] : casos) EXPECT_EQ(CombinaPadrao(t, p), ok) << t << " " << p;
}

// Adds nothing to DmTest, which supplies the dm, sessao and QueryMain used below; it only gives
// the test its own suite name.
class GridStore : public DmTest {};

// One long scenario whose steps depend on each other: user 5 saves a layout, user 4 sees none,
// user 5 loads it again, and the tools then run on the columns in that restored order. Moving a
// step changes which column an index means and which record a search starts from.
TEST_F(GridStore, SavedPerUserRestoredAndToolsByCaption) {
    Pessoas p;
    TestSession s;
    auto& f = s.Open<TfrmGrade>(p);
    sessao.US_CODIGO = "5";
    // Counts the rows of the whole table, whoever owns them, so 1 after two saves shows that the
    // second one replaced the first.
    auto conta = [&] { return QueryMain("SELECT COUNT(*) FROM USUARIO_GRID").rows.at(0)[0].AsInteger(); };
    {
        TdmFuncoesGrid g(*dm);
        g.DBGrid = f.dbgLista;
        g.NomeFormulario = f.Name();
        g.Tela_Grid = "frmGrade";
        g.CarregaDBGrid();  // nothing saved: the design stays
        EXPECT_EQ(Campos(*f.dbgLista), (std::vector<std::string>{"CODIGO60", "NOME200", "VALOR80"}));
        SetColunasJSON(*f.dbgLista, R"([{"column":2,"title":"","fieldName":"CODIGO","width":61,"visible":true}])");
        g.MenuGridClick("Salvar &Grid", 0);
        // Width 62 instead of 61 tells the second save from the first when the layout is loaded
        // again below.
        SetColunasJSON(*f.dbgLista, R"([{"column":2,"title":"","fieldName":"CODIGO","width":62,"visible":true}])");
        g.SalvarColunasDBGRID();  // the same row, rewritten
        EXPECT_EQ(conta(), 1);
    }
    // Another user keeps the design; this one gets the saved layout back.
    sessao.US_CODIGO = "4";
    // The grid still shows user 5's layout, and a load that finds nothing leaves the grid as it
    // is, so the design is put back by hand first.
    f.dbgLista->SetColumns({{.field = "CODIGO", .title = "Código", .width = 60}, {.field = "NOME", .width = 200},
                            {.field = "VALOR", .title = "Valor", .width = 80}});
    TdmFuncoesGrid outro(*dm);
    outro.DBGrid = f.dbgLista;
    outro.Tela_Grid = "frmGrade";
    outro.CarregaDBGrid();
    EXPECT_EQ(Campos(*f.dbgLista), (std::vector<std::string>{"CODIGO60", "NOME200", "VALOR80"}));
    sessao.US_CODIGO = "5";
    TdmFuncoesGrid g(*dm);
    g.DBGrid = f.dbgLista;
    g.Tela_Grid = "frmGrade";
    g.CarregaDBGrid();
    // CODIGO was saved at place 2, so NOME and VALOR move up: from here on column 0 is NOME and
    // column 1 is VALOR.
    EXPECT_EQ(Campos(*f.dbgLista), (std::vector<std::string>{"NOME200", "VALOR80", "CODIGO62"}));

    // Tools: searches by pattern and by beginning, and the sum of a column.
    s.WillAnswer(mrOk, "%SILVA");
    s.Run([&] { g.MenuGridClick("Localizar", 0); });  // column 0 is NOME now
    // "%SILVA" asks for a name that ends in SILVA, which ANA SILVA does.
    EXPECT_EQ(p.ds.RecNo(), 1);
    // The pattern became %SILVA%: SILVANO COSTA, then JOSE DA SILVA, then no further one.
    s.Run([&] { g.MenuGridClick("Localizar Próximo", 0); });
    EXPECT_EQ(p.ds.RecNo(), 2);
    s.Run([&] { g.MenuGridClick("Localizar Próximo", 0); });
    EXPECT_EQ(p.ds.RecNo(), 3);
    s.Run([&] { g.MenuGridClick("Localizar Próximo", 0); });
    // With no further match the cursor stays on the last one found instead of leaving the record
    // or starting over.
    EXPECT_EQ(p.ds.RecNo(), 3);
    s.WillAnswer(mrOk, "SILVA");
    s.Run([&] { g.MenuGridClick("Localizar", 0); });
    // Without a wildcard the search is by beginning: ANA SILVA does not match, SILVANO COSTA does.
    // The cursor was on record 3, so a new search also covers the records before it.
    EXPECT_EQ(p.ds.RecNo(), 2);
    s.Run([&] { g.MenuGridClick("Somar", 1); });
    // 1.5 + 2.25 + 3.0 = 6.75, written with a decimal comma.
    EXPECT_TRUE(s.Sent().HasMessage("A soma da coluna é: 6,75")) << s.Sent().ToJson().dump();
    s.Run([&] { g.MenuGridClick("Somar", 0); });  // a text column: nothing
    EXPECT_TRUE(s.Sent().Messages().empty());

    // The context menu: prepared once, its items run on the column clicked.
    g.AbrePopupDBGrid(*f.pmLista);
    g.AbrePopupDBGrid(*f.pmLista);
    EXPECT_EQ(f.pmLista->Items(), (std::vector<std::string>{"Copiar", "Colar", "-", "Localizar", "Localizar Próximo", "Somar",
                                                             "-", "Salvar Grid", "Restaurar Grid", "-", "Imprimir"}));
    EXPECT_EQ(f.pmLista->GridId(), int(f.dbgLista->Id()));
    // Items are counted from 0 with the separators included: Copiar 0, Colar 1, the separator 2,
    // Localizar 3, Localizar Próximo 4, Somar 5.
    EXPECT_EQ(s.Fire(f.pmLista, "click", {{"item", 5}, {"column", 1}}), 200);
    EXPECT_TRUE(s.Sent().HasMessage("A soma da coluna é: 6,75"));
    // A disabled grid's menu does nothing.
    f.dbgLista->SetEnabled(false);
    EXPECT_EQ(s.Fire(f.pmLista, "click", {{"item", 5}, {"column", 1}}), 200);
    EXPECT_TRUE(s.Sent().Messages().empty());
    // Enabled again, so that the silence in the next checks comes from the item sent and not from
    // the grid.
    f.dbgLista->SetEnabled(true);
    // A separator, a text, an item the menu lacks: nothing runs.
    for (const Json& item : {Json(2), Json("5"), Json(99), Json(-1)}) {
        // The text "5" would mean Somar if it were read as a number, so the missing message shows
        // that it is not. The request itself is still answered with 200.
        EXPECT_EQ(s.Fire(f.pmLista, "click", {{"item", item}, {"column", 1}}), 200);
        EXPECT_TRUE(s.Sent().Messages().empty()) << item;
    }

    // Restoring: the design again, every column sortable, the row gone.
    g.MenuGridClick("Restaurar Grid", 0);
    EXPECT_EQ(Campos(*f.dbgLista), (std::vector<std::string>{"CODIGO60", "NOME200", "VALOR80"}));
    EXPECT_EQ(conta(), 0);
    // A new object for the same user 5: with the row deleted there is no layout to bring back, and
    // the design stays.
    TdmFuncoesGrid depois(*dm);
    depois.DBGrid = f.dbgLista;
    depois.Tela_Grid = "frmGrade";
    depois.CarregaDBGrid();
    EXPECT_EQ(Campos(*f.dbgLista), (std::vector<std::string>{"CODIGO60", "NOME200", "VALOR80"}));

    p.ds.EmptyDataSet();
    s.Run([&] { g.MenuGridClick("Imprimir", 0); });
    EXPECT_TRUE(s.Sent().HasMessage("Nada a imprimir."));
}

}  // namespace
}  // namespace tolv

namespace tolv {
namespace {

TEST(GridListing, ColumnsWrapAndPaperTurns) {
    Pessoas p;
    TestSession s;
    auto& f = s.Open<TfrmGrade>(p);
    const auto colunas = ColunasListagemGrade(p.ds, f.dbgLista);
    ASSERT_EQ(colunas.size(), 3u);
    EXPECT_EQ(colunas[0].largura, 8);   // integer
    EXPECT_EQ(colunas[1].largura, 40);  // 200 pixels, at most 40
    EXPECT_EQ(colunas[1].titulo, "Nome completo");
    auto layout = MontaListagemGrade(colunas, "LAVRAS", "Pessoas", 8);
    EXPECT_EQ(layout.page.orientation, fw::report::Orientation::Portrait);
    EXPECT_EQ(layout.pipeline, "ppDados");
    const auto* sumario = layout.FindBand(fw::report::BandKind::Summary);
    ASSERT_NE(sumario, nullptr);
    bool total_valor = false;
    // The summary's label for a column total is built from the column's title, not from its field
    // name.
    for (const auto& c : sumario->components) total_valor = total_valor || c.text == "   Total (Valor): ";
    EXPECT_TRUE(total_valor);

    // Columns wider than the paper: landscape, and the titles wrap to more rows.
    std::vector<ColunaListagemGrade> largas(8, ColunaListagemGrade{.titulo = "T", .campo = "NOME", .largura = 40, .avanco = 40});
    // Eight columns of 40 characters ask for 320 in a row, more than either orientation holds, so
    // turning the paper is not enough and both titles and details need further rows.
    layout = MontaListagemGrade(largas, "", "", 8);
    EXPECT_EQ(layout.page.orientation, fw::report::Orientation::Landscape);
    EXPECT_GT(layout.FindBand(fw::report::BandKind::PageHeader)->height, 30);
    EXPECT_GT(layout.FindBand(fw::report::BandKind::Detail)->height, 5);
}

TEST(GridListing, PrintsToAPdfTheBrowserOpens) {
    Pessoas p;
    TestSession s;
    auto& f = s.Open<TfrmGrade>(p);
    std::string arquivo;
    s.Run([&] { arquivo = ImprimeGrid(p.src, f.dbgLista, "LAVRAS", "Pessoas", 8, "frmGrade.dbgLista"); });
    ASSERT_FALSE(arquivo.empty());
    std::ifstream in(arquivo, std::ios::binary);
    // A PDF begins with the four characters %PDF, so reading these is enough to tell that a real
    // document was written.
    std::string inicio(4, '\0');
    in.read(inicio.data(), 4);
    EXPECT_EQ(inicio, "%PDF");
    EXPECT_FALSE(s.Sent().OfKind("openUrl").empty()) << s.Sent().ToJson().dump();

    // More than 250 columns: the message, nothing printed.
    fw::data::ClientDataSet muitas("cdsMuitas");
    std::vector<FieldDef> defs;
    // 251 fields, one more than the limit.
    for (int i = 0; i < 251; ++i) defs.push_back(FieldDef{.name = "C" + std::to_string(i), .type = FieldType::Integer});
    muitas.SetFieldDefs(std::move(defs));
    muitas.CreateDataSet();
    fw::data::DataSource fonte(&muitas);
    // With no grid given the columns can only come from the dataset's fields. The variable still
    // holds the path of the first listing, so finding it empty afterwards shows that the refusal
    // returned an empty name.
    s.Run([&] { arquivo = ImprimeGrid(fonte, nullptr, "", "", 8, "x"); });
    EXPECT_TRUE(arquivo.empty());
    EXPECT_TRUE(s.Sent().HasMessage("Relatório com quantidade de Campos superior ao Limite de 250.\n\nElimine alguns campos."))
        << s.Sent().ToJson().dump();
}

}  // namespace
}  // namespace tolv
