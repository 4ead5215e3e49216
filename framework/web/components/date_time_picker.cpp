/*
 * Stores a date, a time or both as one text and converts to and from numbers on demand. The text
 * is the only copy of the value: getters parse it by position (ten characters of date, a
 * separator, then the time), and setters format a new text for SetText. For the DateTime kind,
 * setting one half carries the other over from the current text.
 */
#include "framework/web/components/date_time_picker.h"

#include <cstdio>

namespace fw::web {

bool ValidDate(int year, int month, int day) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
    // Century years are leap only when divisible by 400: 29/02/2000 exists, 29/02/1900 does not.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

const PropertyTable& DateTimePicker::ClassProperties() {
    static const PropertyTable table = [] {
        PropertyTable t(Component::ClassProperties());
        t.Add(kText, "Text", &DateTimePicker::Text, &DateTimePicker::SetText, kClientValue, "");
        t.Add(kKind, "DateKind", &DateTimePicker::DateKind, &DateTimePicker::SetDateKind, kToClient);
        t.Add(kEditMask, "EditMask", &DateTimePicker::EditMask, &DateTimePicker::SetEditMask, kToClient, "");
        t.Add(kFirstDayOfWeek, "FirstDayOfWeek", &DateTimePicker::FirstDayOfWeek, &DateTimePicker::SetFirstDayOfWeek,
              kToClient, 0);
        return t;
    }();
    return table;
}

void DateTimePicker::SetText(std::string text, Fire fire) {
    if (Change(m_text, std::move(text), kText) && fire == Fire::Yes) OnChange();
}
void DateTimePicker::SetDateKind(DateTimeKind kind) { Change(m_kind, kind, kKind); }
void DateTimePicker::SetEditMask(std::string mask) { Change(m_edit_mask, std::move(mask), kEditMask); }
void DateTimePicker::SetFirstDayOfWeek(int day) { Change(m_first_day, day, kFirstDayOfWeek); }

bool DateTimePicker::GetDate(int& year, int& month, int& day) const {
    if (m_kind == DateTimeKind::Time) return false;
    int used = 0;
    // %n does not count towards the result, so 3 still means day, month and year. Requiring ten
    // consumed characters demands the padded form: "05/03/2024" passes, "5/3/2024" consumes eight
    // and fails. The outputs may be written even when this returns false.
    if (std::sscanf(m_text.c_str(), "%2d/%2d/%4d%n", &day, &month, &year, &used) != 3 || used != 10) return false;
    return ValidDate(year, month, day);
}

void DateTimePicker::SetDate(int year, int month, int day, Fire fire) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", day, month, year);
    std::string text = buf;
    if (m_kind == DateTimeKind::DateTime) {
        int h = 0, m = 0, s = 0;
        // If the text is too short to hold a time, GetTime returns before writing, so the zeros
        // stay and the time becomes 00:00:00.
        GetTime(h, m, s);
        std::snprintf(buf, sizeof buf, " %02d:%02d:%02d", h, m, s);
        text += buf;
    }
    SetText(std::move(text), fire);
}

bool DateTimePicker::GetTime(int& hour, int& minute, int& second) const {
    std::string part = m_text;
    if (m_kind == DateTimeKind::DateTime) {
        if (part.size() < 11) return false;
        part = part.substr(11);
    }
    // Seconds are optional: "14:30" matches two numbers and leaves this at 0. Testing n first
    // keeps an unread hour or minute out of the range checks.
    second = 0;
    const int n = std::sscanf(part.c_str(), "%2d:%2d:%2d", &hour, &minute, &second);
    return n >= 2 && hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60;
}

void DateTimePicker::SetTime(int hour, int minute, int second, Fire fire) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", hour, minute, second);
    if (m_kind == DateTimeKind::DateTime) {
        // Under ten characters there is no date to keep, so SetTime(14, 30, 0) on an empty text
        // gives "30/12/1899 14:30:00".
        std::string date = m_text.size() >= 10 ? m_text.substr(0, 10) : "30/12/1899";
        SetText(date + " " + buf, fire);
    } else {
        SetText(buf, fire);
    }
}

void DateTimePicker::HandleClientEvent(std::string_view event, const Json&) {
    if (event == "change") OnChange();
}

void DateTimePicker::CollectListen(std::vector<std::string>& out) const {
    if (OnChange.Connected()) out.push_back("change");
}

}  // namespace fw::web
