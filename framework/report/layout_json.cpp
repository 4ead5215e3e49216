/*
 * Writes a Layout as JSON text and reads it back. Writing leaves out many values that equal their
 * defaults, and reading starts from default-built structs and overwrites only what the file names,
 * so both sides depend on the same keys and defaults. Loading runs in stages: signature, JSON
 * syntax, version, then the fields. Problems in the fields are raised as exceptions deep in the
 * recursive readers, and LoadLayout turns them into a status and message. Key order matters in one
 * place: the signature is recognised only as the first key, which is why an ordered JSON type is
 * used.
 */
#include "framework/report/layout_json.h"

#include <array>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace fw::report {

namespace {

using Json = nlohmann::ordered_json;

//! Thrown inside the reader for a layout of ours that makes no sense.
class BadLayout : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A character's position is its six-bit value; the encoder indexes this table and the decoder
// inverts it.
constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string ToBase64(std::string_view in) {
    std::string out;
    out.reserve((in.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        // The casts to uint8_t matter: where char is signed, a byte of 0x80 or more would
        // otherwise be negative and its sign bits would spill over the other two bytes.
        uint32_t n = uint8_t(in[i]) << 16 | uint8_t(in[i + 1]) << 8 | uint8_t(in[i + 2]);
        out += kBase64[n >> 18];
        out += kBase64[(n >> 12) & 63];
        out += kBase64[(n >> 6) & 63];
        out += kBase64[n & 63];
    }
    // One or two bytes are left over. The single byte 0x4D gives n = 0x4D0000, whose first two
    // groups are 19 and 16, so the output is "TQ==".
    if (i < in.size()) {
        uint32_t n = uint8_t(in[i]) << 16;
        if (i + 1 < in.size())
            n |= uint8_t(in[i + 1]) << 8;
        out += kBase64[n >> 18];
        out += kBase64[(n >> 12) & 63];
        out += i + 1 < in.size() ? kBase64[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// Decodes up to the first '=' or the end. White space and line breaks are not in the table, so
// they are refused like any other foreign character.
std::string FromBase64(std::string_view in) {
    std::array<int, 256> dec{};
    // Unknown characters need a mark other than 0, because 0 is the value of 'A'.
    dec.fill(-1);
    for (int i = 0; i < 64; ++i)
        dec[uint8_t(kBase64[i])] = i;
    std::string out;
    out.reserve(in.size() / 4 * 3);
    uint32_t acc = 0;
    int bits = 0;
    for (char ch : in) {
        if (ch == '=')
            break;
        int v = dec[uint8_t(ch)];
        if (v < 0)
            throw BadLayout("picture is not valid base64");
        // For "TQ==" the accumulator becomes 19 * 64 + 16 = 1232 with 12 bits pending; shifting
        // right by 4 gives 77, the byte 0x4D. The 4 bits left at the end are dropped. Older bits
        // run off the top harmlessly, as at most 12 are ever pending.
        acc = acc << 6 | uint32_t(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += char((acc >> bits) & 0xFF);
        }
    }
    return out;
}

// Compares with the ToString names, so each spelling lives in one place. The match is exact,
// including case, and a value that is not a string throws the library's type error.
template <class E, size_t N>
E ParseEnum(const Json& j, const std::array<E, N>& values, const char* what) {
    std::string s = j.get<std::string>();
    for (E v : values)
        if (s == ToString(v))
            return v;
    throw BadLayout(std::string("unknown ") + what + " \"" + s + "\"");
}

// These tables are what the reader can recognise: an enumerator added to the enum but not here
// would be saved and then refused on loading.
constexpr std::array kPapers = {PaperKind::Letter, PaperKind::A4, PaperKind::Custom};
constexpr std::array kOrientations = {Orientation::Portrait, Orientation::Landscape};
constexpr std::array kBandKinds = {BandKind::Title, BandKind::PageHeader, BandKind::GroupHeader, BandKind::Detail,
                                   BandKind::GroupFooter, BandKind::Summary, BandKind::PageFooter};
constexpr std::array kComponentKinds = {
    ComponentKind::Label, ComponentKind::DBText, ComponentKind::Memo, ComponentKind::DBMemo,
    ComponentKind::Image, ComponentKind::DBImage, ComponentKind::Line, ComponentKind::Shape,
    ComponentKind::SystemVariable, ComponentKind::DBCalc, ComponentKind::Variable, ComponentKind::SubReport};
constexpr std::array kAligns = {TextAlign::Left, TextAlign::Center, TextAlign::Right};
constexpr std::array kLineStyles = {LineStyle::Solid, LineStyle::Dotted, LineStyle::Dashed};
constexpr std::array kCalcKinds = {CalcKind::Count, CalcKind::Sum, CalcKind::Min, CalcKind::Max, CalcKind::Average};

// Writing: only what differs from a default component, so files stay readable.

template <class T>
void Put(Json& j, const char* key, const T& value, const T& fallback) {
    // A skipped value takes whatever the default is at the time of loading, so changing a default
    // in the structs also changes the meaning of files already saved.
    if (!(value == fallback))
        j[key] = value;
}

Json FontToJson(const Font& f) {
    const Font d;
    Json j = Json::object();
    Put(j, "name", f.name, d.name);
    Put(j, "size", f.size, d.size);
    Put(j, "bold", f.bold, d.bold);
    Put(j, "italic", f.italic, d.italic);
    Put(j, "underline", f.underline, d.underline);
    Put(j, "color", f.color, d.color);
    return j;
}

// Needed ahead of its definition because components and bands write each other recursively.
Json BandToJson(const Band& band);

Json ComponentToJson(const Component& c) {
    const Component d;
    Json j = Json::object();
    // The kind is written even when it is the default, because the reader refuses a component
    // without one.
    j["kind"] = ToString(c.kind);
    Put(j, "name", c.name, d.name);
    j["left"] = c.left;
    j["top"] = c.top;
    j["width"] = c.width;
    j["height"] = c.height;
    Put(j, "visible", c.visible, d.visible);
    Put(j, "text", c.text, d.text);
    if (!(c.font == d.font))
        j["font"] = FontToJson(c.font);
    if (c.align != d.align)
        j["align"] = ToString(c.align);
    Put(j, "wordWrap", c.word_wrap, d.word_wrap);
    Put(j, "stretch", c.stretch, d.stretch);
    Put(j, "pipeline", c.pipeline, d.pipeline);
    Put(j, "field", c.field, d.field);
    Put(j, "displayFormat", c.display_format, d.display_format);
    // Picture bytes are not valid UTF-8 in general, and the library throws when it dumps such a
    // string, so they go out as base64.
    if (!c.picture.empty())
        j["picture"] = ToBase64(c.picture);
    Put(j, "pictureStretch", c.picture_stretch, d.picture_stretch);
    Put(j, "keepAspect", c.keep_aspect, d.keep_aspect);
    Put(j, "center", c.center, d.center);
    Put(j, "vertical", c.vertical, d.vertical);
    if (c.line_style != d.line_style)
        j["lineStyle"] = ToString(c.line_style);
    Put(j, "penWidth", c.pen_width, d.pen_width);
    Put(j, "penColor", c.pen_color, d.pen_color);
    // A missing key stands for no fill, so a black fill, value 0, still has to be written.
    if (c.fill_color)
        j["fillColor"] = *c.fill_color;
    // A DBCalc states its calculation even when it is the default count.
    if (c.calc != d.calc || c.kind == ComponentKind::DBCalc)
        j["calc"] = ToString(c.calc);
    Put(j, "resetGroup", c.reset_group, d.reset_group);
    Put(j, "lookAhead", c.look_ahead, d.look_ahead);
    if (!c.bands.empty()) {
        Json bands = Json::array();
        for (const Band& b : c.bands)
            bands.push_back(BandToJson(b));
        j["bands"] = std::move(bands);
    }
    return j;
}

Json BandToJson(const Band& band) {
    Json j = Json::object();
    j["kind"] = ToString(band.kind);
    // The fallbacks here are spelled out by hand and must agree with the initialisers in Band,
    // which the reader relies on when a key is missing.
    Put(j, "name", band.name, std::string());
    j["height"] = band.height;
    Put(j, "visible", band.visible, true);
    Put(j, "keepTogether", band.keep_together, false);
    Json comps = Json::array();
    for (const Component& c : band.components)
        comps.push_back(ComponentToJson(c));
    j["components"] = std::move(comps);
    return j;
}

// Reading: missing keys keep their defaults; a key of the wrong type throws
// nlohmann's type_error, which the caller reports as a corrupt layout.

template <class T>
void Get(const Json& j, const char* key, T& out) {
    // A key that is present with null is not treated as missing: the conversion throws.
    auto it = j.find(key);
    if (it != j.end())
        out = it->template get<T>();
}

void Require(bool ok, const char* what) {
    if (!ok)
        throw BadLayout(what);
}

Font FontFromJson(const Json& j) {
    Require(j.is_object(), "font is not an object");
    Font f;
    Get(j, "name", f.name);
    Get(j, "size", f.size);
    Get(j, "bold", f.bold);
    Get(j, "italic", f.italic);
    Get(j, "underline", f.underline);
    Get(j, "color", f.color);
    // Both limits are exclusive, so sizes 0 and 1000 are refused.
    Require(f.size > 0 && f.size < 1000, "font size out of range");
    return f;
}

// The depth counts sub-report levels, and bands directly in the layout or in a group start at 0.
Band BandFromJson(const Json& j, int depth);

Component ComponentFromJson(const Json& j, int depth) {
    Require(j.is_object(), "component is not an object");
    Require(j.contains("kind"), "component without kind");
    Component c;
    c.kind = ParseEnum(j.at("kind"), kComponentKinds, "component kind");
    Get(j, "name", c.name);
    Get(j, "left", c.left);
    Get(j, "top", c.top);
    Get(j, "width", c.width);
    Get(j, "height", c.height);
    // Zero sizes pass. Positions are not checked here, so a negative left or top loads as written.
    Require(c.width >= 0 && c.height >= 0, "negative component size");
    Get(j, "visible", c.visible);
    Get(j, "text", c.text);
    // A font object is read on top of a fresh Font, so a file that gives only "bold" gets the
    // default name, size and colour.
    if (auto it = j.find("font"); it != j.end())
        c.font = FontFromJson(*it);
    if (auto it = j.find("align"); it != j.end())
        c.align = ParseEnum(*it, kAligns, "alignment");
    Get(j, "wordWrap", c.word_wrap);
    Get(j, "stretch", c.stretch);
    Get(j, "pipeline", c.pipeline);
    Get(j, "field", c.field);
    Get(j, "displayFormat", c.display_format);
    if (auto it = j.find("picture"); it != j.end())
        c.picture = FromBase64(it->get<std::string>());
    Get(j, "pictureStretch", c.picture_stretch);
    Get(j, "keepAspect", c.keep_aspect);
    Get(j, "center", c.center);
    Get(j, "vertical", c.vertical);
    if (auto it = j.find("lineStyle"); it != j.end())
        c.line_style = ParseEnum(*it, kLineStyles, "line style");
    Get(j, "penWidth", c.pen_width);
    Get(j, "penColor", c.pen_color);
    if (auto it = j.find("fillColor"); it != j.end())
        c.fill_color = it->get<uint32_t>();
    if (auto it = j.find("calc"); it != j.end())
        c.calc = ParseEnum(*it, kCalcKinds, "calculation");
    Get(j, "resetGroup", c.reset_group);
    Get(j, "lookAhead", c.look_ahead);
    if (auto it = j.find("bands"); it != j.end()) {
        Require(it->is_array(), "sub-report bands are not a list");
        // Sub-reports nest; a hand-made file must not recurse without end.
        Require(depth < 8, "sub-reports nested too deep");
        // Only this step raises the depth. Components at depth 7 can still hold bands, which get
        // depth 8; a component in those with a "bands" key is refused, even if the list is empty.
        for (const Json& b : *it)
            c.bands.push_back(BandFromJson(b, depth + 1));
    }
    return c;
}

Band BandFromJson(const Json& j, int depth) {
    Require(j.is_object(), "band is not an object");
    Require(j.contains("kind"), "band without kind");
    Band b;
    b.kind = ParseEnum(j.at("kind"), kBandKinds, "band kind");
    Get(j, "name", b.name);
    Get(j, "height", b.height);
    Require(b.height >= 0, "negative band height");
    Get(j, "visible", b.visible);
    Get(j, "keepTogether", b.keep_together);
    if (auto it = j.find("components"); it != j.end()) {
        Require(it->is_array(), "components are not a list");
        // The depth passes through unchanged, since a component sits at the same level as its
        // band.
        for (const Json& c : *it)
            b.components.push_back(ComponentFromJson(c, depth));
    }
    return b;
}

Layout LayoutFromJson(const Json& j) {
    Layout layout;
    Get(j, "name", layout.name);
    Get(j, "pipeline", layout.pipeline);
    Get(j, "deviceType", layout.device_type);
    if (auto it = j.find("page"); it != j.end()) {
        Require(it->is_object(), "page is not an object");
        PageSetup& p = layout.page;
        if (auto paper = it->find("paper"); paper != it->end()) {
            // "Carta" is how the users' own papers call Letter.
            p.paper = paper->get<std::string>() == "Carta" ? PaperKind::Letter : ParseEnum(*paper, kPapers, "paper");
        }
        if (auto o = it->find("orientation"); o != it->end())
            p.orientation = ParseEnum(*o, kOrientations, "orientation");
        // Read for any paper but saved only for Custom, so a fixed paper reloads with the default
        // width and height in these fields.
        Get(*it, "width", p.width);
        Get(*it, "height", p.height);
        if (auto m = it->find("margins"); m != it->end()) {
            Get(*m, "top", p.margin_top);
            Get(*m, "bottom", p.margin_bottom);
            Get(*m, "left", p.margin_left);
            Get(*m, "right", p.margin_right);
        }
        // Runs after paper, orientation, size and margins are all known, because each affects the
        // result. The default side margins add up to 12.7, so a Custom portrait page 12 wide is
        // refused, and a printable width of exactly 0 is refused too.
        Require(p.PageWidth() > p.margin_left + p.margin_right && p.PageHeight() > p.margin_top + p.margin_bottom,
                "page smaller than its margins");
    }
    if (auto it = j.find("bands"); it != j.end()) {
        Require(it->is_array(), "bands are not a list");
        for (const Json& b : *it) {
            Band band = BandFromJson(b, 0);
            // Group bands are accepted only inside "groups", where the field that breaks the group
            // is known.
            Require(band.kind != BandKind::GroupHeader && band.kind != BandKind::GroupFooter,
                    "group band outside a group");
            layout.bands.push_back(std::move(band));
        }
    }
    if (auto it = j.find("groups"); it != j.end()) {
        Require(it->is_array(), "groups are not a list");
        for (const Json& gj : *it) {
            Require(gj.is_object(), "group is not an object");
            Group g;
            Get(gj, "name", g.name);
            Get(gj, "field", g.field);
            Get(gj, "newPage", g.new_page);
            Get(gj, "reprintHeader", g.reprint_header);
            if (auto h = gj.find("header"); h != gj.end())
                g.header = BandFromJson(*h, 0);
            if (auto f = gj.find("footer"); f != gj.end())
                g.footer = BandFromJson(*f, 0);
            // The file must give these bands some valid kind, but their place in the group decides
            // it: whatever was read is overwritten.
            g.header.kind = BandKind::GroupHeader;
            g.footer.kind = BandKind::GroupFooter;
            layout.groups.push_back(std::move(g));
        }
    }
    return layout;
}

// Skips the four white-space characters JSON allows. Returns the size of the text when nothing
// else follows, so callers test the index before using it.
size_t SkipSpace(std::string_view s, size_t i) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n'))
        ++i;
    return i;
}

}  // namespace

std::string SaveLayout(const Layout& layout) {
    Json j = Json::object();
    // Must stay the first key inserted: HasLayoutSignature looks nowhere else, and a file with
    // another key in front would be taken as foreign.
    j["format"] = kLayoutFormat;
    j["version"] = kLayoutVersion;
    j["name"] = layout.name;
    j["pipeline"] = layout.pipeline;
    j["deviceType"] = layout.device_type;
    const PageSetup& p = layout.page;
    Json page = Json::object();
    page["paper"] = ToString(p.paper);
    page["orientation"] = ToString(p.orientation);
    if (p.paper == PaperKind::Custom) {
        page["width"] = p.width;
        page["height"] = p.height;
    }
    // A braced list of pairs that start with a string becomes a JSON object, not an array.
    page["margins"] = Json{{"top", p.margin_top}, {"bottom", p.margin_bottom},
                           {"left", p.margin_left}, {"right", p.margin_right}};
    j["page"] = std::move(page);
    Json bands = Json::array();
    for (const Band& b : layout.bands)
        bands.push_back(BandToJson(b));
    j["bands"] = std::move(bands);
    Json groups = Json::array();
    for (const Group& g : layout.groups) {
        Json gj = Json::object();
        gj["name"] = g.name;
        gj["field"] = g.field;
        // Both flags are written only when set; the reader's fresh Group already holds false.
        if (g.new_page)
            gj["newPage"] = true;
        if (g.reprint_header)
            gj["reprintHeader"] = true;
        gj["header"] = BandToJson(g.header);
        gj["footer"] = BandToJson(g.footer);
        groups.push_back(std::move(gj));
    }
    j["groups"] = std::move(groups);
    // Indents by one tab per level; the line break this puts after the opening brace is white
    // space the signature check skips.
    return j.dump(1, '\t');
}

// Compares leading characters only and parses nothing, so a file cut off or damaged further on
// still counts as ours and is later reported as corrupt, not foreign.
bool HasLayoutSignature(std::string_view blob) {
    // {"format":"tolv-report" with any JSON white space between the tokens.
    if (blob.starts_with("\xEF\xBB\xBF"))
        blob.remove_prefix(3);
    size_t i = SkipSpace(blob, 0);
    if (i >= blob.size() || blob[i] != '{')
        return false;
    i = SkipSpace(blob, i + 1);
    // The key with its quotes is 8 characters. The index is at most the text's size here, so
    // substr gives a short or empty piece at the end of the text and does not throw.
    if (blob.substr(i, 8) != "\"format\"")
        return false;
    i = SkipSpace(blob, i + 8);
    if (i >= blob.size() || blob[i] != ':')
        return false;
    i = SkipSpace(blob, i + 1);
    // The closing quote is part of the comparison, so a longer format name that merely begins the
    // same way does not match.
    std::string quoted = "\"" + std::string(kLayoutFormat) + "\"";
    return blob.substr(i, quoted.size()) == quoted;
}

// Failures come back as a status with a message, and the layout then stays at its defaults.
LoadResult LoadLayout(std::string_view blob) {
    LoadResult result;
    if (!HasLayoutSignature(blob)) {
        result.status = LoadStatus::Foreign;
        result.message = "not a layout of this program";
        return result;
    }
    // The signature check skipped the byte order mark only in its own copy of the view, so it is
    // still in front of the text here.
    if (blob.starts_with("\xEF\xBB\xBF"))
        blob.remove_prefix(3);
    // The last argument turns parse exceptions off; a syntax error yields a discarded value
    // instead, tested next.
    Json j = Json::parse(blob.begin(), blob.end(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        result.status = LoadStatus::Corrupt;
        result.message = "layout is not valid JSON";
        return result;
    }
    auto version = j.find("version");
    // Insisting on an integer keeps the conversions below from throwing, as they stand outside the
    // try block. A version given as "1" or 1.0 counts as missing.
    if (version == j.end() || !version->is_number_integer()) {
        result.status = LoadStatus::Corrupt;
        result.message = "layout without a version";
        return result;
    }
    // Checked before any field is read, so that a newer file with unknown kinds is reported as
    // newer and not as corrupt.
    if (version->get<int64_t>() > kLayoutVersion) {
        result.status = LoadStatus::NewerVersion;
        result.message = "layout version " + std::to_string(version->get<int64_t>()) + " is newer than this program";
        return result;
    }
    try {
        // The assignment happens only after the whole layout has been read, so no half-read design
        // reaches the result.
        result.layout = LayoutFromJson(j);
        result.status = LoadStatus::Ok;
    } catch (const std::exception& e) {
        // BadLayout or a JSON type error: either way the layout is broken.
        result.status = LoadStatus::Corrupt;
        result.message = e.what();
        result.layout = Layout{};
    }
    return result;
}

// Binary mode keeps the text's line ends the same on every platform.
void SaveLayoutFile(const Layout& layout, const std::filesystem::path& file) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << SaveLayout(layout);
    // Closing flushes the buffer, so an error in the last write shows up in the test that follows.
    // A failed open ends there too, as the stream stays in its failed state.
    out.close();
    if (!out)
        throw std::runtime_error("cannot write layout file " + file.string());
}

// Unlike saving, an unreadable file does not throw: it gives the Foreign status, and only the
// message tells it from a file in another format.
LoadResult LoadLayoutFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        LoadResult r;
        r.status = LoadStatus::Foreign;
        r.message = "cannot read layout file " + file.string();
        return r;
    }
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    std::string blob((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return LoadLayout(blob);
}

}  // namespace fw::report
