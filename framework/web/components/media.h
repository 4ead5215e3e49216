#pragma once
// Pictures and frames: an image, an HTML frame (sandboxed, no scripts), a
// URL frame (PDF previews), a month calendar with events, a file upload and
// a camera that takes one photograph.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/web/component.h"

namespace fw::web {

class Image : public Component {
public:
    enum Prop { kUrl = Component::kPropCount, kStretch, kCenter, kPropCount };

    Image() = default;
    const char* Kind() const override { return "image"; }
    const PropertyTable& Properties() const override { return ClassProperties(); }
    static const PropertyTable& ClassProperties();

    //! Where the picture comes from (a file URL or a data URL).
    const std::string& Url() const { return m_url; }
    void SetUrl(std::string url);
    //! Shows picture bytes (JPEG, PNG, GIF recognised by their signature); empty clears.
    void SetPicture(const std::vector<uint8_t>& bytes);
    //! Scaled to the frame (keeping its proportions), else at its own size.
    bool Stretch() const { return m_stretch; }
    void SetStretch(bool v);
    //! In the middle of the frame, else at its top left corner.
    bool Center() const { return m_center; }
    void SetCenter(bool v);

    Event<> OnClick;

    bool AcceptsEvent(std::string_view event) const override { return event == "click"; }
    void HandleClientEvent(std::string_view event, const Json& params) override;

protected:
    void CollectListen(std::vector<std::string>& out) const override;

private:
    std::string m_url;
    bool m_stretch = true;
    bool m_center = true;
};

//! HTML written by the program (never user text), shown in a frame without scripts.
class HtmlFrame : public Component {
public:
    enum Prop { kHtml = Component::kPropCount, kPropCount };

    HtmlFrame() = default;
    const char* Kind() const override { return "htmlframe"; }
    const PropertyTable& Properties() const override { return ClassProperties(); }
    static const PropertyTable& ClassProperties();

    const std::string& Html() const { return m_html; }
    void SetHtml(std::string html);

private:
    std::string m_html;
};

class UrlFrame : public Component {
public:
    enum Prop { kUrl = Component::kPropCount, kPropCount };

    UrlFrame() = default;
    const char* Kind() const override { return "urlframe"; }
    const PropertyTable& Properties() const override { return ClassProperties(); }
    static const PropertyTable& ClassProperties();

    const std::string& Url() const { return m_url; }
    void SetUrl(std::string url);
    //! Opens the browser's print dialog for the document shown.
    void Print();

private:
    std::string m_url;
};

struct CalendarEvent {
    std::string id;
    std::string title;
    std::string start;  //!< "2024-03-05" or "2024-03-05T14:00"
    std::string end;
    std::string color;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(CalendarEvent, id, title, start, end, color)

class MonthCalendar : public Component {
public:
    enum Prop { kDate = Component::kPropCount, kEvents, kPropCount };

    MonthCalendar() = default;
    const char* Kind() const override { return "calendar"; }
    const PropertyTable& Properties() const override { return ClassProperties(); }
    static const PropertyTable& ClassProperties();

    //! The month shown, by one of its days ("2024-03-05").
    const std::string& Date() const { return m_date; }
    void SetDate(std::string iso_date);
    const std::vector<CalendarEvent>& Events() const { return m_events; }
    void SetEvents(std::vector<CalendarEvent> events);

    //! A day was clicked ("2024-03-05").
    Event<const std::string&> OnDateClick;
    Event<const std::string&> OnEventClick;
    //! The user moved to another month; Date() is a day of it.
    Event<> OnMonthChange;

    bool AcceptsEvent(std::string_view event) const override;
    void HandleClientEvent(std::string_view event, const Json& params) override;

private:
    std::string m_date;
    std::vector<CalendarEvent> m_events;
};

class FileUpload : public Component {
public:
    enum Prop { kCaption = Component::kPropCount, kAccept, kMaxSize, kPropCount };

    explicit FileUpload(std::string caption = "Enviar arquivo") : m_caption(std::move(caption)) {}
    const char* Kind() const override { return "upload"; }
    const PropertyTable& Properties() const override { return ClassProperties(); }
    static const PropertyTable& ClassProperties();

    const std::string& Caption() const { return m_caption; }
    void SetCaption(std::string caption);
    //! File types the picker offers (".jpg,.png").
    const std::string& Accept() const { return m_accept; }
    void SetAccept(std::string accept);
    int MaxSize() const { return m_max_size; }
    void SetMaxSize(int bytes);

    //! A file arrived: the name the browser gave it, already reduced to a
    //! safe base name (SafeBaseName), and where it lies in the session's folder.
    Event<const std::string&, const std::string&> OnCompleted;

    bool AcceptsEvent(std::string_view event) const override { return event == "upload"; }
    void HandleClientEvent(std::string_view event, const Json& params) override;

private:
    std::string m_caption;
    std::string m_accept;
    int m_max_size = 5'120'000;
};

//! A live picture of the browser's camera (the standard media-device
//! interface, which browsers give only to HTTPS pages and localhost) and a
//! button that takes one photograph, sent to the server as a JPEG.
class Camera : public Component {
public:
    enum Prop { kCaption = Component::kPropCount, kVideoWidth, kVideoHeight, kNoVideoText, kPropCount };

    Camera() = default;
    const char* Kind() const override { return "camera"; }
    const PropertyTable& Properties() const override { return ClassProperties(); }
    static const PropertyTable& ClassProperties();

    //! The button's caption.
    const std::string& Caption() const { return m_caption; }
    void SetCaption(std::string caption);
    int VideoWidth() const { return m_video_width; }
    void SetVideoWidth(int px);
    int VideoHeight() const { return m_video_height; }
    void SetVideoHeight(int px);
    //! Shown where the browser cannot play the video.
    const std::string& NoVideoText() const { return m_no_video; }
    void SetNoVideoText(std::string text);

    //! A photograph arrived (the page's "saveimg"): the bytes of a JPEG.
    //! Anything that is not Base64 of a JPEG is dropped before it.
    Event<const std::vector<uint8_t>&> OnCapture;
    //! The page asked to close ("closeapp").
    Event<> OnCloseApp;

    bool AcceptsEvent(std::string_view event) const override;
    void HandleClientEvent(std::string_view event, const Json& params) override;

private:
    std::string m_caption = "Tirar foto";
    int m_video_width = 320;
    int m_video_height = 240;
    std::string m_no_video;
};

//! The kind of a file by its first bytes: "image/jpeg", "image/png",
//! "image/gif", "image/bmp", "application/pdf"; "" for anything else.
std::string ContentType(const std::vector<uint8_t>& bytes);
//! A name a browser gave to a file, reduced to a plain file name that is
//! safe inside a folder: no path, only letters, digits, ".", "-" and "_",
//! not starting with a dot, at most 100 characters, never empty.
std::string SafeBaseName(std::string_view name);

//! Standard Base64 (padding optional, no blanks); nullopt when malformed.
std::optional<std::vector<uint8_t>> DecodeBase64(std::string_view text);
//! A whole JPEG file: its start and end markers.
bool IsJpeg(const std::vector<uint8_t>& bytes);

}  // namespace fw::web
