// Files and pictures: kinds told apart by their bytes, browser file names
// reduced to safe plain names, Base64, the camera's capture event (only a
// JPEG reaches the form) and tick columns of a data grid.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/data/client_dataset.h"
#include "framework/data/data_source.h"
#include "framework/web/controls.h"
#include "framework/web/test_session.h"

using namespace fw::web;
using Bytes = std::vector<uint8_t>;

namespace {

// A literal reaches this through string_view and so ends at its first NUL. Samples that hold zero
// bytes, such as the JPEG and PNG ones, are written as byte lists instead.
Bytes B(std::string_view s) { return Bytes(s.begin(), s.end()); }

TEST(Media, ContentTypeIsToldByTheBytes) {
    struct Caso {
        Bytes bytes;
        const char* tipo;
    };
    // An empty type means not recognised. Two bytes of a JPEG are too few to tell it by, and empty
    // content must be handled without reading a first byte.
    const Caso casos[] = {
        {{0xFF, 0xD8, 0xFF, 0xE0, 0, 0}, "image/jpeg"},
        {{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0}, "image/png"},
        {B("GIF89a...."), "image/gif"},
        {B("%PDF-1.7\n..."), "application/pdf"},
        {B("\xEF\xBB\xBF%PDF-1.4\n"), ""},  // every signature is looked for at the start
        {B("PK\x03\x04 zip"), ""},
        {B("<html>%PDF-"), ""},  // a page that only mentions it
        {{0xFF, 0xD8}, ""},
        {{}, ""},
        {B("plain text"), ""},
    };
    for (const Caso& c : casos) EXPECT_EQ(ContentType(c.bytes), c.tipo);
}

TEST(Media, BrowserFileNamesBecomePlainSafeNames) {
    struct Caso {
        std::string nome;
        const char* seguro;
    };
    // Both slash styles separate folders, and a run of unsuitable bytes becomes one underscore: "
    // (" in "nota fiscal (2).pdf" gives "_", as do the two bytes of "ó". When nothing is left
    // before the extension the name becomes "arquivo". The NUL case passes its length, 9, or the
    // string would end at "nul".
    const Caso casos[] = {
        {"foto.png", "foto.png"},
        {"../../etc/passwd", "passwd"},
        {"..\\..\\boot.ini", "boot.ini"},
        {"C:\\fotos\\fachada 1.JPG", "fachada_1.JPG"},
        {".oculto.pdf", "oculto.pdf"},
        {"..png", "arquivo.png"},
        {"...", "arquivo"},
        {"", "arquivo"},
        {"a/", "arquivo"},
        {"nota fiscal (2).pdf", "nota_fiscal_2_.pdf"},
        {"relatório.pdf", "relat_rio.pdf"},
        {std::string("nul\0x.png", 9), "nul_x.png"},
        {std::string(300, 'a') + ".pdf", nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome.substr(0, 40));
        const std::string s = SafeBaseName(c.nome);
        // A null expectation leaves the exact text open; the long name is held to the general
        // rules below alone.
        if (c.seguro) {
            EXPECT_EQ(s, c.seguro);
        }
        EXPECT_LE(s.size(), 100u);
        EXPECT_EQ(s.find_first_of("/\\"), std::string::npos);
        // front() needs a non-empty string, which holds because "", "..." and "a/" fall back to
        // "arquivo".
        EXPECT_NE(s.front(), '.');
    }
    // 304 bytes must shrink to 100 at most, and the cut has to come out of the stem, not the
    // extension.
    EXPECT_TRUE(SafeBaseName(std::string(300, 'a') + ".pdf").ends_with(".pdf"));
}

TEST(Media, Base64) {
    EXPECT_EQ(DecodeBase64("TWFu"), B("Man"));
    EXPECT_EQ(DecodeBase64("TWE="), B("Ma"));
    EXPECT_EQ(DecodeBase64("TQ=="), B("M"));
    EXPECT_EQ(DecodeBase64("TQ"), B("M"));
    // Empty text is a success with no bytes, unlike the failures below, which test false. A lone
    // "T" carries 6 bits, too few for a byte, while "TQ" without its padding is accepted.
    EXPECT_EQ(DecodeBase64(""), Bytes{});
    EXPECT_FALSE(DecodeBase64("T"));
    EXPECT_FALSE(DecodeBase64("TW!u"));
    EXPECT_FALSE(DecodeBase64("data:image/jpeg;base64,TWFu"));
}

class CameraForm : public Form {
public:
    explicit CameraForm(Session& s) : Form(s) {
        cam = Add<Camera>();
        cam->OnCapture.Connect([this](const Bytes& b) { fotos.push_back(b); });
        cam->OnCloseApp.Connect([this] { ++fechou; });
    }
    Camera* cam;
    std::vector<Bytes> fotos;
    int fechou = 0;
};

TEST(Media, OnlyAJpegCaptureReachesTheForm) {
    TestSession t;
    auto& f = t.Open<CameraForm>();
    // "/9j/" + ... + "/9k=": FF D8 FF ... FF D9
    const std::string jpeg = "/9j/4AAQ/9k=";
    // In turn: Base64 of something other than a JPEG, text that is not Base64, a number, no img at
    // all, and a good JPEG behind a data URL prefix, which the decoder does not strip.
    for (const Json& p : {Json{{"img", "iVBORw0KGgo="}}, Json{{"img", "!!"}}, Json{{"img", 5}}, Json::object(),
                          Json{{"img", "data:image/jpeg;base64," + jpeg}}}) {
        t.Fire(f.cam, "saveimg", p);
    }
    EXPECT_TRUE(f.fotos.empty());
    t.Fire(f.cam, "SAVEIMG", {{"img", jpeg}});
    ASSERT_EQ(f.fotos.size(), 1u);
    // Twelve characters with one padding sign give 9 - 1 = 8 bytes, handed to the form decoded and
    // whole.
    EXPECT_EQ(f.fotos[0], (Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 0xFF, 0xD9}));
    t.Fire(f.cam, "CloseApp");
    EXPECT_EQ(f.fechou, 1);
    EXPECT_GE(t.Fire(f.cam, "other"), 400);
}

class TickForm : public Form {
public:
    explicit TickForm(Session& s) : Form(s) {
        ds.SetFieldDefs({fw::data::FieldDef{.name = "FLG", .type = fw::data::FieldType::String, .size = 1},
                         fw::data::FieldDef{.name = "NOME", .type = fw::data::FieldType::String, .size = 20}});
        ds.CreateDataSet();
        ds.AppendRecord({"N", "A"});
        ds.AppendRecord({"S", "B"});
        // The cursor starts on row 0, so a click on row 1 shows whether the grid moves it before
        // the handler runs.
        ds.First();
        grid = Add<DBGrid>();
        GridColumn tick{"FLG", "Imprimir?"};
        tick.tick = true;
        grid->SetColumns({tick, GridColumn{"NOME", "Nome"}});
        grid->SetDataSource(&src);
        // The entry joins the event's field and row with NOME of the dataset's current record, so
        // one string checks both.
        grid->OnCellClick.Connect([this](int row, const std::string& field) {
            cliques.push_back(field + std::to_string(row) + ":" + ds.FieldByName("NOME").AsString());
        });
    }
    // The grid belongs to the Form base, which is destroyed after this class's members. Detaching
    // here keeps it from holding a pointer to a src that is already gone.
    ~TickForm() override { grid->SetDataSource(nullptr); }
    fw::data::ClientDataSet ds{"cds"};
    // Declared after ds because it takes its address; it is also destroyed before it.
    fw::data::DataSource src{&ds};
    DBGrid* grid;
    std::vector<std::string> cliques;
};

TEST(Media, TickColumnsReportClicksOnTheirCellsOnly) {
    TestSession t;
    auto& f = t.Open<TickForm>();
    t.Fire(f.grid, "cellclick", {{"row", 1}, {"field", "FLG"}});
    t.Fire(f.grid, "cellclick", {{"row", 0}, {"field", "NOME"}});  // not a tick column
    t.Fire(f.grid, "cellclick", {{"row", 7}, {"field", "FLG"}});   // no such row
    ASSERT_EQ(f.cliques.size(), 1u);
    EXPECT_EQ(f.cliques[0], "FLG1:B");  // the clicked row is the current one
}

}  // namespace
