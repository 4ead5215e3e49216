/*
 * Saves the columns of a grid as JSON text and applies such a text to a grid again. Writing and
 * applying both take a column's title from TituloSalvo, so a column without a title of its own is
 * found again by the display label it was saved with. SetColunasJSON reads the text through
 * ListaColunasJSON, rearranges a copy of the columns and hands it to the grid in one call at the
 * end. A text that fails to parse therefore leaves the grid as it was.
 */
#include "common/grid_layout.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "common/text_helpers.h"

namespace tolv {

namespace {

//! True when the bytes are well-formed UTF-8.
bool Utf8Valido(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        // The lead byte tells how many continuation bytes follow: 0xC3 one, 0xE2 two, 0xF0 three.
        // A stray continuation byte, 0xC0, 0xC1 and 0xF5 upwards cannot start a character and give
        // -1.
        const int n = b < 0x80 ? 0 : (b >= 0xC2 && b < 0xE0) ? 1 : (b >= 0xE0 && b < 0xF0) ? 2 : (b >= 0xF0 && b < 0xF5) ? 3 : -1;
        if (n < 0 || i + n >= s.size()) return false;
        for (int k = 1; k <= n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n + 1;
    }
    return true;
}

//! Single-byte text of the Windows Latin code page as UTF-8.
std::string Win1252ParaUtf8(std::string_view s) {
    static constexpr char16_t k80[32] = {0x20AC, 0x81,   0x201A, 0x192,  0x201E, 0x2026, 0x2020, 0x2021,
                                         0x2C6,  0x2030, 0x160,  0x2039, 0x152,  0x8D,   0x17D,  0x8F,
                                         0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                         0x2DC,  0x2122, 0x161,  0x203A, 0x153,  0x9D,   0x17E,  0x178};
    std::string out;
    for (char ch : s) {
        const auto b = static_cast<unsigned char>(ch);
        // Only 0x80 to 0x9F need the table; the other bytes equal their code point. Byte 0x80
        // becomes 0x20AC, written below as E2 82 AC.
        const char32_t c = b >= 0x80 && b < 0xA0 ? k80[b - 0x80] : b;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

//! The title a column is saved and matched with.
std::string TituloSalvo(const fw::web::Grid& grid, const fw::web::GridColumn& c) {
    // Trim only decides whether the title is blank; a title that is not keeps its outer blanks.
    if (!Trim(c.title).empty()) return c.title;
    if (const auto* db = dynamic_cast<const fw::web::DBGrid*>(&grid))
        if (db->DataSource() && db->DataSource()->DataSet())
            if (const fw::data::Field* f = db->DataSource()->DataSet()->FindField(c.field)) return f->DisplayLabel();
    return {};
}

}  // namespace

std::string GetColunasJSON(const fw::web::Grid& Grid) {
    nlohmann::ordered_json lista = nlohmann::ordered_json::array();
    const auto& colunas = Grid.Columns();
    for (size_t i = 0; i < colunas.size(); ++i) {
        nlohmann::ordered_json o;
        o["column"] = int(i);
        o["title"] = TituloSalvo(Grid, colunas[i]);
        o["fieldName"] = colunas[i].field;
        o["width"] = colunas[i].width;
        o["visible"] = colunas[i].visible;
        lista.push_back(std::move(o));
    }
    // With the replace handler, bytes that are not valid UTF-8 become U+FFFD; the default handler
    // would throw.
    return lista.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

TListColumnGrid ListaColunasJSON(std::string_view Texto) {
    // The choice is made for the whole text: a single malformed byte has all of it read as the
    // single-byte code page. Plain ASCII comes out the same either way.
    const std::string texto = Utf8Valido(Texto) ? std::string(Texto) : Win1252ParaUtf8(Texto);
    const auto json = nlohmann::json::parse(texto);
    if (!json.is_array()) throw std::runtime_error("layout de colunas inválido");
    TListColumnGrid out;
    for (const auto& o : json) {
        TColumnGrid c;
        // A missing member takes the default given here, but a member of another type, or an entry
        // that is not an object, makes value() throw.
        c.Column = o.value("column", 0);
        c.Title = o.value("title", std::string());
        c.FieldName = o.value("fieldName", std::string());
        c.Width = o.value("width", 0);
        c.Visible = o.value("visible", true);
        out.push_back(std::move(c));
    }
    return out;
}

void SetColunasJSON(fw::web::Grid& Grid, std::string_view Texto) {
    std::vector<fw::web::GridColumn> colunas = Grid.Columns();
    std::vector<std::string> titulos;
    // The titles run parallel to the columns, so every erase and insert below is done on both
    // vectors.
    for (const auto& c : colunas) titulos.push_back(TituloSalvo(Grid, c));
    for (const TColumnGrid& s : ListaColunasJSON(Texto)) {
        for (size_t i = 0; i < colunas.size(); ++i) {
            const bool casa = (!s.FieldName.empty() && s.FieldName == colunas[i].field) || s.Title == titulos[i];
            if (!casa) continue;
            fw::web::GridColumn c = colunas[i];
            std::string t = titulos[i];
            c.width = s.Width;
            c.visible = s.Visible;
            colunas.erase(colunas.begin() + long(i));
            titulos.erase(titulos.begin() + long(i));
            // The column is already taken out here, so the size is one less and serves as the last
            // position: in a grid of four, a saved position 9 becomes 3. A negative one becomes 0.
            const size_t destino = std::min<size_t>(size_t(std::max(0, s.Column)), colunas.size());
            colunas.insert(colunas.begin() + long(destino), std::move(c));
            titulos.insert(titulos.begin() + long(destino), std::move(t));
            break;
        }
    }
    Grid.SetColumns(std::move(colunas));
}

}  // namespace tolv
