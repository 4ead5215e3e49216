#include "framework/web/components/media.h"

#include <filesystem>

#include "framework/web/application.h"
#include "framework/web/session.h"

namespace fw::web {

namespace {
std::string Base64(const std::vector<uint8_t>& in) {
    static const char* t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((in.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        const uint32_t v = (uint32_t(in[i]) << 16) | (uint32_t(in[i + 1]) << 8) | in[i + 2];
        out += t[v >> 18];
        out += t[(v >> 12) & 63];
        out += t[(v >> 6) & 63];
        out += t[v & 63];
    }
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

std::string PictureType(const std::vector<uint8_t>& b) {
    if (b.size() > 3 && b[0] == 0xFF && b[1] == 0xD8) return "image/jpeg";
    if (b.size() > 8 && b[0] == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G') return "image/png";
    if (b.size() > 6 && b[0] == 'G' && b[1] == 'I' && b[2] == 'F') return "image/gif";
    if (b.size() > 2 && b[0] == 'B' && b[1] == 'M') return "image/bmp";
    return "";
}
}  // namespace

const PropertyTable& Image::ClassProperties() {
    static const PropertyTable table = [] {
        PropertyTable t(Component::ClassProperties());
        t.Add(kUrl, "Url", &Image::Url, &Image::SetUrl, kToClient, "");
        t.Add(kStretch, "Stretch", &Image::Stretch, &Image::SetStretch, kToClient, true);
        return t;
    }();
    return table;
}

void Image::SetUrl(std::string url) { Change(m_url, std::move(url), kUrl); }
void Image::SetStretch(bool v) { Change(m_stretch, v, kStretch); }

void Image::SetPicture(const std::vector<uint8_t>& bytes) {
    const std::string type = PictureType(bytes);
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
    m_events = std::move(events);
    MarkDirty(kEvents);
}

bool MonthCalendar::AcceptsEvent(std::string_view event) const {
    return event == "dateclick" || event == "eventclick" || event == "monthchange";
}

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
    const std::string handle = params.value("file", "");
    // Only a file this session stored: one plain name inside its folder.
    if (!s || handle.rfind("upload-", 0) != 0 || handle.find('/') != std::string::npos ||
        handle.find('\\') != std::string::npos || handle.find("..") != std::string::npos)
        return;
    const auto path = s->CacheFolder() / handle;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return;
    // The browser checks the size too, but only this check holds.
    if (m_max_size > 0 && std::filesystem::file_size(path, ec) > uintmax_t(m_max_size)) {
        std::filesystem::remove(path, ec);
        s->ShowMessage(s->App().Messages().file_too_large, MessageIcon::Warning);
        return;
    }
    OnCompleted(params.value("name", ""), path.string());
}

}  // namespace fw::web
