/*
 * Recognises files by their first bytes, cleans file names, codes and decodes Base64, and runs the
 * components for pictures, frames, a calendar, uploads and a camera. A picture given as bytes goes
 * through PictureType and Base64 into a data URL. Uploads and camera shots arrive as client events
 * and reach their handlers only after checks: the stored file's name, presence and size for an
 * upload, DecodeBase64 and IsJpeg for a shot.
 */
#include "framework/web/components/media.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>

#include "framework/web/application.h"
#include "framework/web/session.h"

namespace fw::web {

namespace {
// Every 3 bytes become 4 characters of 6 bits each: 77, 97, 110 join into 0x4D616E, which splits
// into 19, 22, 5, 46, or "TWFu".
std::string Base64(const std::vector<uint8_t>& in) {
    static const char* t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((in.size() + 2) / 3 * 4);
    size_t i = 0;
    // Written as i + 2 < size because size() - 2 would wrap round on an input of fewer than 2
    // bytes.
    for (; i + 2 < in.size(); i += 3) {
        const uint32_t v = (uint32_t(in[i]) << 16) | (uint32_t(in[i + 1]) << 8) | in[i + 2];
        out += t[v >> 18];
        out += t[(v >> 12) & 63];
        out += t[(v >> 6) & 63];
        out += t[v & 63];
    }
    // One or two bytes are left over, and "=" fills the group up to 4: 77 alone gives "TQ==", 77
    // and 97 give "TWE=".
    if (i < in.size()) {
        uint32_t v = uint32_t(in[i]) << 16;
        if (i + 1 < in.size()) v |= uint32_t(in[i + 1]) << 8;
        out += t[v >> 18];
        out += t[(v >> 12) & 63];
        out += i + 1 < in.size() ? t[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

// Narrows ContentType to pictures: a PDF, though recognised there, gives an empty text here.
std::string PictureType(const std::vector<uint8_t>& b) {
    const std::string t = ContentType(b);
    return t.starts_with("image/") ? t : "";
}
}  // namespace

// Judges by the leading bytes alone, never by a file name. Unknown, short or empty input gives an
// empty text.
std::string ContentType(const std::vector<uint8_t>& b) {
    auto starts = [&](std::string_view sig) {
        // The size is checked first, so a short input is not read past its end. The cast to
        // uint8_t matters where char is signed: '\xFF' would be -1 there and never equal 255.
        return b.size() >= sig.size() && std::equal(sig.begin(), sig.end(), b.begin(),
                                                     [](char c, uint8_t x) { return uint8_t(c) == x; });
    };
    if (starts("\xFF\xD8\xFF")) return "image/jpeg";
    if (starts("\x89PNG\r\n\x1A\n")) return "image/png";
    if (starts("GIF87a") || starts("GIF89a")) return "image/gif";
    // Two letters alone are a weak sign, so the data must also be longer than the 14-byte BMP file
    // header.
    if (starts("BM") && b.size() > 14) return "image/bmp";
    // At the start, as every other kind: a page that only mentions "%PDF-"
    // (an HTML file, say) is not a PDF.
    if (starts("%PDF-")) return "application/pdf";
    return "";
}

// Keeps what follows the last slash of either kind, then only ASCII letters, digits, dots, hyphens
// and underscores. A run of other characters becomes one underscore, or nothing at the start:
// "C:\docs\Relatório final.pdf" in UTF-8 gives "Relat_rio_final.pdf". The result is 1 to 100
// characters long and never starts with a dot.
std::string SafeBaseName(std::string_view name) {
    if (const size_t p = name.find_last_of("/\\"); p != std::string_view::npos) name.remove_prefix(p + 1);
    std::string out;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        // isalnum depends on the locale and may accept bytes above 127, hence the second test.
        if (std::isalnum(u) && u < 128) out += c;
        else if (c == '.' || c == '-' || c == '_') out += c;
        else if (!out.empty() && out.back() != '_') out += '_';
    }
    // "..png" has nothing but an extension and becomes "arquivo.png", while ".a.png" has a later
    // dot and becomes "a.png". An empty name or one of dots alone ends on the next line.
    const size_t dots = out.find_first_not_of('.');
    if (dots == std::string::npos) return "arquivo";
    // "..png" keeps its kind: only the dots before a name are dropped.
    out = out.find('.', dots) == std::string::npos && dots > 0 ? "arquivo." + out.substr(dots) : out.substr(dots);
    // The cut can leave a dot in front, which is why dots are stripped again afterwards.
    if (out.size() > 100) out.erase(0, out.size() - 100);  // the end keeps the extension
    while (!out.empty() && out.front() == '.') out.erase(out.begin());
    return out.empty() ? "arquivo" : out;
}

const PropertyTable& Image::ClassProperties() {
    static const PropertyTable table = [] {
        PropertyTable t(Component::ClassProperties());
        t.Add(kUrl, "Url", &Image::Url, &Image::SetUrl, kToClient, "");
        t.Add(kStretch, "Stretch", &Image::Stretch, &Image::SetStretch, kToClient, true);
        t.Add(kCenter, "Center", &Image::Center, &Image::SetCenter, kToClient, true);
        return t;
    }();
    return table;
}

void Image::SetUrl(std::string url) { Change(m_url, std::move(url), kUrl); }
void Image::SetStretch(bool v) { Change(m_stretch, v, kStretch); }
void Image::SetCenter(bool v) { Change(m_center, v, kCenter); }

void Image::SetPicture(const std::vector<uint8_t>& bytes) {
    const std::string type = PictureType(bytes);
    // Bytes of no known picture kind clear the URL, so an earlier picture does not remain.
    // Otherwise the whole picture travels inside the property, about a third larger than its
    // bytes.
    SetUrl(type.empty() ? std::string() : "data:" + type + ";base64," + Base64(bytes));
}

void Image::HandleClientEvent(std::string_view event, const Json&) {
    if (event == "click") OnClick();
}

void Image::CollectListen(std::vector<std::string>& out) const {
    if (OnClick.Connected()) out.push_back("click");
}

const PropertyTable& HtmlFrame::ClassProperties() {
    static const PropertyTable table = [] {
        PropertyTable t(Component::ClassProperties());
        t.Add(kHtml, "Html", &HtmlFrame::Html, &HtmlFrame::SetHtml, kToClient, "");
        return t;
    }();
    return table;
}

void HtmlFrame::SetHtml(std::string html) { Change(m_html, std::move(html), kHtml); }

const PropertyTable& UrlFrame::ClassProperties() {
    static const PropertyTable table = [] {
        PropertyTable t(Component::ClassProperties());
        t.Add(kUrl, "Url", &UrlFrame::Url, &UrlFrame::SetUrl, kToClient, "");
        return t;
    }();
    return table;
}

void UrlFrame::SetUrl(std::string url) { Change(m_url, std::move(url), kUrl); }

void UrlFrame::Print() {
    // Does nothing while the frame belongs to no session.
    if (Session* s = GetSession()) s->Behaviour("printFrame", Id());
}

const PropertyTable& MonthCalendar::ClassProperties() {
    static const PropertyTable table = [] {
        PropertyTable t(Component::ClassProperties());
        t.Add(kDate, "Date", &MonthCalendar::Date, &MonthCalendar::SetDate, kClientValue, "");
        t.Add(kEvents, "Events", &MonthCalendar::Events, &MonthCalendar::SetEvents, kToClient, Json::array());
        return t;
    }();
    return table;
}

void MonthCalendar::SetDate(std::string iso_date) { Change(m_date, std::move(iso_date), kDate); }
void MonthCalendar::SetEvents(std::vector<CalendarEvent> events) {
    // The whole list is replaced and marked dirty without a comparison.
    m_events = std::move(events);
    MarkDirty(kEvents);
}

bool MonthCalendar::AcceptsEvent(std::string_view event) const {
    return event == "dateclick" || event == "eventclick" || event == "monthchange";
}

// Only reports: a clicked date is not stored in m_date here. A missing date or id reaches the
// handler as an empty text.
void MonthCalendar::HandleClientEvent(std::string_view event, const Json& params) {
    if (event == "dateclick") OnDateClick(params.value("date", ""));
    if (event == "eventclick") OnEventClick(params.value("id", ""));
    if (event == "monthchange") OnMonthChange();
}

const PropertyTable& FileUpload::ClassProperties() {
    static const PropertyTable table = [] {
        PropertyTable t(Component::ClassProperties());
        t.Add(kCaption, "Caption", &FileUpload::Caption, &FileUpload::SetCaption, kToClient);
        t.Add(kAccept, "Accept", &FileUpload::Accept, &FileUpload::SetAccept, kToClient, "");
        t.Add(kMaxSize, "MaxSize", &FileUpload::MaxSize, &FileUpload::SetMaxSize, kToClient);
        return t;
    }();
    return table;
}

void FileUpload::SetCaption(std::string caption) { Change(m_caption, std::move(caption), kCaption); }
void FileUpload::SetAccept(std::string accept) { Change(m_accept, std::move(accept), kAccept); }
void FileUpload::SetMaxSize(int bytes) { Change(m_max_size, bytes, kMaxSize); }

void FileUpload::HandleClientEvent(std::string_view event, const Json& params) {
    if (event != "upload") return;
    Session* s = GetSession();
    if (!s) return;
    // "file" is the name under which the upload was stored; "name", read at the end, only serves
    // as the name told to the handler.
    const std::string handle = params.value("file", "");
    // Only a file the server stored for this session: a name it made
    // ("upload-" and a safe base name, dots included), plain, inside the
    // session's folder. Anything else is told, never dropped silently.
    if (handle.rfind("upload-", 0) != 0 || handle.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos) {
        s->ShowMessage(s->App().Messages().upload_refused, MessageIcon::Warning);
        return;
    }
    // With no separator left in the handle, the path names an entry directly in the session's
    // folder.
    const auto path = s->CacheFolder() / handle;
    std::error_code ec;
    // With an error_code the call does not throw; a missing file, or a folder of that name, simply
    // gives false.
    if (!std::filesystem::is_regular_file(path, ec)) {
        s->ShowMessage(s->App().Messages().upload_refused, MessageIcon::Warning);
        return;
    }
    // The browser checks the size too, but only this check holds.
    if (m_max_size > 0 && std::filesystem::file_size(path, ec) > uintmax_t(m_max_size)) {
        // A refused file is deleted at once. file_size returns the largest uintmax_t when it
        // fails, so with a limit set a file whose size cannot be read ends here too. A limit of 0
        // or less skips the check.
        std::filesystem::remove(path, ec);
        s->ShowMessage(s->App().Messages().file_too_large, MessageIcon::Warning);
        return;
    }
    // The accepted file stays where it was stored; nothing here removes it after the handler
    // returns.
    OnCompleted(SafeBaseName(params.value("name", "")), path.string());
}

namespace {
std::string Lower(std::string_view s) {
    std::string out(s);
    // Taken as unsigned char because tolower is undefined for negative values other than EOF.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}
}  // namespace

const PropertyTable& Camera::ClassProperties() {
    static const PropertyTable table = [] {
        PropertyTable t(Component::ClassProperties());
        t.Add(kCaption, "Caption", &Camera::Caption, &Camera::SetCaption, kToClient);
        t.Add(kVideoWidth, "VideoWidth", &Camera::VideoWidth, &Camera::SetVideoWidth, kToClient);
        t.Add(kVideoHeight, "VideoHeight", &Camera::VideoHeight, &Camera::SetVideoHeight, kToClient);
        t.Add(kNoVideoText, "NoVideoText", &Camera::NoVideoText, &Camera::SetNoVideoText, kToClient, "");
        return t;
    }();
    return table;
}

void Camera::SetCaption(std::string caption) { Change(m_caption, std::move(caption), kCaption); }
void Camera::SetVideoWidth(int px) { Change(m_video_width, px, kVideoWidth); }
void Camera::SetVideoHeight(int px) { Change(m_video_height, px, kVideoHeight); }
void Camera::SetNoVideoText(std::string text) { Change(m_no_video, std::move(text), kNoVideoText); }

// The page's event names are taken in any case.
bool Camera::AcceptsEvent(std::string_view event) const {
    const std::string e = Lower(event);
    return e == "saveimg" || e == "closeapp";
}

void Camera::HandleClientEvent(std::string_view event, const Json& params) {
    const std::string e = Lower(event);
    if (e == "closeapp") return OnCloseApp();
    if (e != "saveimg") return;
    const auto it = params.find("img");
    if (it == params.end() || !it->is_string()) return;
    // get_ref reads the text in place, sparing a copy of a whole encoded picture.
    auto bytes = DecodeBase64(it->get_ref<const std::string&>());
    // A shot that does not decode or is not a complete JPEG is dropped without a message.
    if (!bytes || !IsJpeg(*bytes)) return;
    OnCapture(*bytes);
}

// Gives nullopt on any character outside the alphabet, so line breaks or a "data:" prefix must be
// removed beforehand. Padding is optional, and an empty text gives an empty list, not nullopt.
std::optional<std::vector<uint8_t>> DecodeBase64(std::string_view text) {
    static const std::array<int8_t, 256> kValue = [] {
        std::array<int8_t, 256> t{};
        // Unknown characters need -1, since 0 is the value of "A".
        t.fill(-1);
        const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(abc[i])] = int8_t(i);
        return t;
    }();
    while (!text.empty() && text.back() == '=') text.remove_suffix(1);
    // One character left over carries only 6 bits, too few for a byte.
    if (text.size() % 4 == 1) return std::nullopt;
    std::vector<uint8_t> out;
    out.reserve(text.size() * 3 / 4);
    uint32_t acc = 0;
    int bits = 0;
    for (char c : text) {
        const int v = kValue[static_cast<unsigned char>(c)];
        if (v < 0) return std::nullopt;
        // "TQ" gives 19 and 16, so acc is 1232 with 12 bits; shifted right by 4 that is 77, and
        // the last 4 bits are dropped. Older bits fall off the top of acc harmlessly, as at most
        // 12 are still needed.
        acc = (acc << 6) | uint32_t(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(uint8_t((acc >> bits) & 0xFF));
        }
    }
    return out;
}

// Checks the opening bytes and the end marker FF D9, so a picture cut short fails, as does one
// with bytes after the marker. The size test keeps b.size() - 2 from wrapping round; what lies
// between is not examined.
bool IsJpeg(const std::vector<uint8_t>& b) {
    return b.size() >= 4 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF && b[b.size() - 2] == 0xFF &&
           b[b.size() - 1] == 0xD9;
}

}  // namespace fw::web
