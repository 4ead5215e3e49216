/*
 * Turns a data packet into XML text and back. Writing appends straight to a string, while reading
 * runs expat, whose callbacks OnStart and OnEnd fill a shared Reader. Field definitions must come
 * before the rows, because each row is sized and typed by the fields gathered so far. The kTypes
 * table serves both directions, and ValueText and ParseValue convert the single values.
 * SaveDataSetXml and LoadDataSetXml connect this to files and to a ClientDataSet.
 */
#include "framework/data/data_packet_xml.h"

#include <expat.h>
#include <fmt/format.h>

#include <array>
#include <charconv>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

#include "framework/data/client_dataset.h"

namespace fw::data {

namespace {

constexpr std::string_view kBase64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Base64(const Bytes& b) {
    std::string out;
    out.reserve((b.size() + 2) / 3 * 4);
    for (size_t i = 0; i < b.size(); i += 3) {
        // Three bytes make 24 bits, cut into four groups of six; absent bytes count as zero and
        // their places become "=". The single byte 0x41 gives n = 0x410000, indexes 16 and 16, and
        // so "QQ==".
        const uint32_t n = (uint32_t(b[i]) << 16) | (i + 1 < b.size() ? uint32_t(b[i + 1]) << 8 : 0) |
                           (i + 2 < b.size() ? uint32_t(b[i + 2]) : 0);
        out += kBase64[(n >> 18) & 63];
        out += kBase64[(n >> 12) & 63];
        out += i + 1 < b.size() ? kBase64[(n >> 6) & 63] : '=';
        out += i + 2 < b.size() ? kBase64[n & 63] : '=';
    }
    return out;
}

Bytes DeBase64(std::string_view t) {
    Bytes out;
    uint32_t acc = 0;
    int bits = 0;
    for (char c : t) {
        if (c == '=' || c == '\n' || c == '\r' || c == ' ') continue;
        const size_t v = kBase64.find(c);
        if (v == std::string_view::npos) throw DataPacketXmlError("valor binário inválido no pacote de dados");
        // Old bits are never cleared: they shift out of the unsigned accumulator, and the mask
        // below keeps one byte. For "QQ==", 16 and 16 make 1040 in 12 bits; shifted right by 4
        // that is 0x41, and the 4 bits left over are dropped.
        acc = (acc << 6) | uint32_t(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(uint8_t((acc >> bits) & 0xFF));
        }
    }
    return out;
}

std::string Escape(std::string_view t) {
    std::string out;
    out.reserve(t.size());
    for (char c : t) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        // An XML parser turns a raw line break or tab inside an attribute into a space, so these
        // go out as character references to survive reading.
        case '\n': out += "&#10;"; break;
        case '\r': out += "&#13;"; break;
        case '\t': out += "&#9;"; break;
        default: out += c;
        }
    }
    return out;
}

struct TypeName {
    FieldType type;
    const char* fieldtype;
    const char* subtype;  //!< nullptr: none
};
// The string entry must stay at index 5, where DataPacketToXml takes its fallback. Otherwise the
// order is free, since OnStart prefers an entry whose subtype matches.
constexpr std::array kTypes = {
    TypeName{FieldType::SmallInt, "i2", nullptr},     TypeName{FieldType::Integer, "i4", nullptr},
    TypeName{FieldType::LargeInt, "i8", nullptr},     TypeName{FieldType::Decimal, "fixed", nullptr},
    TypeName{FieldType::Float, "r8", nullptr},        TypeName{FieldType::String, "string", nullptr},
    TypeName{FieldType::FixedChar, "string", "FixedChar"}, TypeName{FieldType::Memo, "bin.hex", "Text"},
    TypeName{FieldType::Blob, "bin.hex", "Binary"},   TypeName{FieldType::Date, "date", nullptr},
    TypeName{FieldType::Time, "time", nullptr},       TypeName{FieldType::Timestamp, "dateTime", nullptr},
    TypeName{FieldType::Boolean, "boolean", nullptr},
};

std::string TimeText(const Time& t) {
    int h = 0, m = 0, s = 0, ms = 0;
    t.ToHms(h, m, s, ms);
    // The milliseconds follow the seconds with no separator: 9:05:07 and 40 ms gives
    // "09:05:07040". The fixed widths matter, because ParseTime cuts the text by position.
    return fmt::format("{:02}:{:02}:{:02}{:03}", h, m, s, ms);
}

std::string DateText(const Date& d) {
    int y = 0, m = 0, day = 0;
    d.ToYmd(y, m, day);
    return fmt::format("{:04}{:02}{:02}", y, m, day);
}

std::string DecimalText(const Decimal& d) {
    std::string t = FormatDecimal(d, false);
    // The file format uses a decimal point, so a comma from FormatDecimal is replaced.
    for (char& c : t)
        if (c == ',') c = '.';
    return t;
}

//! The attribute text of a value of a field.
std::string ValueText(const Value& v, FieldType type) {
    // The field's type picks the format, not the type the value happens to hold. Callers leave out
    // nulls beforehand.
    switch (type) {
    case FieldType::Blob: return Base64(v.AsBytes());
    case FieldType::Date: return DateText(v.AsDate());
    case FieldType::Time: return TimeText(v.AsTime());
    case FieldType::Timestamp: {
        const Timestamp ts = v.AsTimestamp();
        return DateText(ts.date) + "T" + TimeText(ts.time);
    }
    case FieldType::Boolean: return v.AsBoolean() ? "TRUE" : "FALSE";
    case FieldType::Float: return fmt::format("{}", v.AsFloat());
    case FieldType::Decimal:
        // A decimal field may hold a value of another numeric type, which is then written through
        // a double.
        return v.Type() == ValueType::Decimal ? DecimalText(v.Get<Decimal>()) : fmt::format("{}", v.AsFloat());
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt: return std::to_string(v.AsInteger());
    default:
        // Text held as bytes, as a memo may be, is copied byte for byte and not as Base64.
        if (v.Type() == ValueType::Bytes) {
            const Bytes b = v.AsBytes();
            return std::string(b.begin(), b.end());
        }
        return v.AsString();
    }
}

int ToInt(std::string_view t, const char* what) {
    int n = 0;
    const auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
    // The whole text must be a number: "12a", " 12" and an empty text are all refused.
    if (ec != std::errc() || p != t.data() + t.size())
        throw DataPacketXmlError(fmt::format("{} inválido no pacote de dados: \"{}\"", what, t));
    return n;
}

Date ParseDate(std::string_view t) {
    // The length is checked first so that the cuts below stay inside the text: "20240315" gives
    // 2024, 3 and 15.
    if (t.size() != 8) throw DataPacketXmlError(fmt::format("data inválida no pacote de dados: \"{}\"", t));
    const int y = ToInt(t.substr(0, 4), "data"), m = ToInt(t.substr(4, 2), "data"), d = ToInt(t.substr(6, 2), "data");
    if (!IsValidDate(y, m, d)) throw DataPacketXmlError(fmt::format("data inválida no pacote de dados: \"{}\"", t));
    return Date::FromYmd(y, m, d);
}

Time ParseTime(std::string_view t) {
    // hh:nn:ss followed by the milliseconds
    if (t.size() < 8 || t[2] != ':' || t[5] != ':')
        throw DataPacketXmlError(fmt::format("hora inválida no pacote de dados: \"{}\"", t));
    const int h = ToInt(t.substr(0, 2), "hora"), m = ToInt(t.substr(3, 2), "hora"), s = ToInt(t.substr(6, 2), "hora");
    // The digits are a count of milliseconds, not a fraction: "12:30:05250" gives 250, "12:30:055"
    // gives 5. A text that ends at the seconds gives 0.
    const int ms = t.size() > 8 ? ToInt(t.substr(8, 3), "hora") : 0;
    if (h > 23 || m > 59 || s > 59) throw DataPacketXmlError(fmt::format("hora inválida no pacote de dados: \"{}\"", t));
    return Time::FromHms(h, m, s, ms);
}

// Reads one attribute by its column's type. Nulls don't reach it, since they are written as
// missing attributes; an empty attribute is an error for an integer or a date.
Value ParseValue(const std::string& t, const FieldDef& f) {
    switch (f.type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt: {
        int64_t n = 0;
        const auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), n);
        if (ec != std::errc() || p != t.data() + t.size())
            throw DataPacketXmlError(fmt::format("número inválido no campo {}: \"{}\"", f.name, t));
        return Value(n);
    }
    case FieldType::Decimal: {
        Decimal d;
        if (!TryParseDecimal(t, d)) throw DataPacketXmlError(fmt::format("número inválido no campo {}: \"{}\"", f.name, t));
        // Brought to the column's scale, whatever number of decimals the text had.
        return Value(d.Rescaled(f.scale));
    }
    case FieldType::Float: {
        Decimal d;
        if (!TryParseDecimal(t, d)) throw DataPacketXmlError(fmt::format("número inválido no campo {}: \"{}\"", f.name, t));
        return Value(d.ToDouble());
    }
    case FieldType::Date: return Value(ParseDate(t));
    case FieldType::Time: return Value(ParseTime(t));
    case FieldType::Timestamp: {
        const size_t p = t.find('T');
        // A time stamp without "T" is read as a date alone, with a default time.
        if (p == std::string::npos) return Value(Timestamp{ParseDate(t), {}});
        return Value(Timestamp{ParseDate(std::string_view(t).substr(0, p)), ParseTime(std::string_view(t).substr(p + 1))});
    }
    // The writer gives TRUE or FALSE; "true" and "1" are accepted too, and other texts count as
    // false.
    case FieldType::Boolean: return Value(t == "TRUE" || t == "true" || t == "1");
    case FieldType::Blob: return Value(DeBase64(t));
    default: return Value(t);
    }
}

//! What the parser gathers while it walks the document.
struct Reader {
    DataPacket packet;
    std::vector<std::string> pending_error;
    int depth = 0;
    bool in_fields = false, in_rows = false, root = false;
    std::string error;
};

const char* Attr(const char** atts, std::string_view name) {
    // Expat passes names and values in turn, ended by a null pointer. The value returned belongs
    // to the parser and lasts only for the callback.
    for (int i = 0; atts[i]; i += 2)
        if (name == atts[i]) return atts[i + 1];
    return nullptr;
}

void OnStart(void* data, const char* name, const char** atts) {
    auto& r = *static_cast<Reader*>(data);
    // After a failure the remaining elements are ignored. OnEnd still lowers `depth`, which no
    // longer matters because the count isn't used past this point.
    if (!r.error.empty()) return;
    try {
        const std::string_view n(name);
        if (r.depth++ == 0) {
            if (n != "DATAPACKET") throw DataPacketXmlError("o arquivo não é um pacote de dados");
            r.root = true;
        } else if (n == "FIELDS") {
            r.in_fields = true;
        } else if (n == "ROWDATA") {
            r.in_rows = true;
        } else if (n == "FIELD" && r.in_fields) {
            FieldDef f;
            const char* an = Attr(atts, "attrname");
            const char* ft = Attr(atts, "fieldtype");
            if (!an || !*an || !ft) throw DataPacketXmlError("campo sem nome ou tipo no pacote de dados");
            f.name = an;
            const char* sub = Attr(atts, "SUBTYPE");
            f.type = FieldType::Unknown;
            for (const TypeName& t : kTypes)
                if (std::string_view(ft) == t.fieldtype && (!t.subtype || (sub && std::string_view(sub) == t.subtype)))
                    if (f.type == FieldType::Unknown || t.subtype) f.type = t.type;
            if (f.type == FieldType::Unknown) throw DataPacketXmlError(fmt::format("tipo desconhecido no pacote de dados: {}", ft));
            if (const char* w = Attr(atts, "WIDTH")) {
                // For a decimal WIDTH is the number of digits, for other types the size of the
                // field.
                if (f.type == FieldType::Decimal) f.precision = ToInt(w, "tamanho");
                else f.size = ToInt(w, "tamanho");
            }
            if (const char* d = Attr(atts, "DECIMALS")) f.scale = ToInt(d, "casas decimais");
            // Checked before a row can use the field, as ParseValue rescales decimals to this
            // scale.
            if (f.scale < 0 || f.scale > 18 || f.size < 0) throw DataPacketXmlError("tamanho inválido no pacote de dados");
            r.packet.fields.push_back(std::move(f));
        } else if (n == "ROW" && r.in_rows) {
            // Starts with a null for every column, so a column without an attribute stays null.
            // Attributes that match no column are ignored.
            Row row(r.packet.fields.size());
            for (int i = 0; atts[i]; i += 2) {
                const std::string_view an(atts[i]);
                for (size_t c = 0; c < r.packet.fields.size(); ++c)
                    if (r.packet.fields[c].name == an) row[c] = ParseValue(atts[i + 1], r.packet.fields[c]);
            }
            r.packet.rows.push_back(std::move(row));
        }
    } catch (const std::exception& e) {
        // An exception must not unwind through expat's C code, so its message is kept here and
        // DataPacketFromXml throws it after the parse.
        r.error = e.what();
    }
}

void OnEnd(void* data, const char* name) {
    auto& r = *static_cast<Reader*>(data);
    --r.depth;
    const std::string_view n(name);
    if (n == "FIELDS") r.in_fields = false;
    if (n == "ROWDATA") r.in_rows = false;
}

std::string ReadFile(const std::filesystem::path& file) {
    // Binary mode hands the bytes to expat as they are. An empty file passes here and is refused
    // by the parser.
    std::ifstream in(file, std::ios::binary);
    if (!in) throw DataPacketXmlError("Arquivo não encontrado: " + file.filename().string());
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

std::string DataPacketToXml(const DataPacket& packet, bool rows) {
    std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                    "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>";
    for (const FieldDef& f : packet.fields) {
        const TypeName* t = &kTypes[5];  // string
        for (const TypeName& k : kTypes)
            if (k.type == f.type) t = &k;
        x += "<FIELD attrname=\"" + Escape(f.name) + "\" fieldtype=\"" + t->fieldtype + "\"";
        if (f.type == FieldType::Decimal) {
            // A missing precision is written as 18 and, below, a missing text size as 255, so they
            // come back from a file as those numbers and not as 0.
            x += fmt::format(" DECIMALS=\"{}\" WIDTH=\"{}\"", f.scale, f.precision > 0 ? f.precision : 18);
        } else if (IsTextType(f.type) && f.type != FieldType::Memo) {
            x += fmt::format(" WIDTH=\"{}\"", f.size > 0 ? f.size : 255);
        }
        if (t->subtype) x += fmt::format(" SUBTYPE=\"{}\"", t->subtype);
        x += "/>";
    }
    // ROWDATA is written even without rows, so a file of definitions alone keeps the same layout.
    x += "</FIELDS><PARAMS/></METADATA><ROWDATA>";
    if (rows) {
        for (const Row& row : packet.rows) {
            x += "<ROW";
            // A row shorter than the field list is accepted; its missing columns are left out like
            // nulls.
            for (size_t i = 0; i < packet.fields.size() && i < row.size(); ++i) {
                if (row[i].IsNull()) continue;
                x += " " + Escape(packet.fields[i].name) + "=\"" + Escape(ValueText(row[i], packet.fields[i].type)) + "\"";
            }
            x += "/>";
        }
    }
    x += "</ROWDATA></DATAPACKET>\n";
    return x;
}

DataPacket DataPacketFromXml(std::string_view xml) {
    Reader r;
    // The unique_ptr frees the parser on the throwing paths as well.
    std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(XML_ParserCreate("UTF-8"), &XML_ParserFree);
    if (!parser) throw std::bad_alloc();
    XML_SetUserData(parser.get(), &r);
    XML_SetElementHandler(parser.get(), OnStart, OnEnd);
    // The whole text goes in as one final piece. A syntax error is reported ahead of a failure
    // stored by OnStart, even one from earlier in the text.
    if (XML_Parse(parser.get(), xml.data(), static_cast<int>(xml.size()), XML_TRUE) != XML_STATUS_OK)
        throw DataPacketXmlError(fmt::format("pacote de dados ilegível (linha {}): {}",
                                             XML_GetCurrentLineNumber(parser.get()),
                                             XML_ErrorString(XML_GetErrorCode(parser.get()))));
    if (!r.error.empty()) throw DataPacketXmlError(r.error);
    if (!r.root) throw DataPacketXmlError("o arquivo não é um pacote de dados");
    // The packet is a member of a local, which a return doesn't move by itself; without std::move
    // the rows would be copied.
    return std::move(r.packet);
}

void SaveDataSetXml(const ClientDataSet& dataset, const std::filesystem::path& file, bool rows) {
    DataPacket p;
    if (dataset.Active()) {
        p = dataset.ToPacket();
    } else {
        // A closed dataset still has its field definitions, so it gives a file with columns and no
        // rows, even when `rows` is true.
        for (int i = 0; i < dataset.FieldCount(); ++i) p.fields.push_back(dataset.Fields(i).Def());
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << DataPacketToXml(p, rows);
    // Closed before the check, because buffered data may fail to reach the disk only at this
    // point.
    out.close();
    if (!out) throw std::runtime_error("Não foi possível gravar o arquivo " + file.filename().string());
}

void LoadDataSetXml(ClientDataSet& dataset, const std::filesystem::path& file) {
    // The file is read and parsed in full before the dataset is closed, so an unreadable file
    // leaves the dataset as it was.
    DataPacket p = DataPacketFromXml(ReadFile(file));
    dataset.Close();
    dataset.LoadPacket(std::move(p));
}

}  // namespace fw::data
