#pragma once
// Date and time entry: a masked field ("99/99/9999", "99:99:99") with a
// calendar drop-down. The value travels as Brazilian text ("05/03/2024",
// "14:30:00"); empty means no date.

#include <string>

#include "framework/web/component.h"

namespace fw::web {

enum class DateTimeKind { Date, Time, DateTime };
NLOHMANN_JSON_SERIALIZE_ENUM(DateTimeKind, {{DateTimeKind::Date, "date"}, {DateTimeKind::Time, "time"}, {DateTimeKind::DateTime, "datetime"}})

class DateTimePicker : public Component {
public:
    enum Prop { kText = Component::kPropCount, kKind, kEditMask, kFirstDayOfWeek, kPropCount };

    explicit DateTimePicker(DateTimeKind kind = DateTimeKind::Date) : m_kind(kind) {}
    const char* Kind() const override { return "datetime"; }
    const PropertyTable& Properties() const override { return ClassProperties(); }
    static const PropertyTable& ClassProperties();

    //! "dd/mm/yyyy", "hh:nn:ss" or both; empty for none.
    const std::string& Text() const { return m_text; }
    void SetText(std::string text, Fire fire = Fire::Yes);
    DateTimeKind DateKind() const { return m_kind; }
    void SetDateKind(DateTimeKind kind);
    //! Input mask; empty: the kind's own.
    const std::string& EditMask() const { return m_edit_mask; }
    void SetEditMask(std::string mask);
    //! 0 Sunday ... 6 Saturday.
    int FirstDayOfWeek() const { return m_first_day; }
    void SetFirstDayOfWeek(int day);

    bool Empty() const { return m_text.empty(); }
    //! The date part, when the text holds a valid one.
    bool GetDate(int& year, int& month, int& day) const;
    void SetDate(int year, int month, int day, Fire fire = Fire::Yes);
    bool GetTime(int& hour, int& minute, int& second) const;
    void SetTime(int hour, int minute, int second, Fire fire = Fire::Yes);
    void Clear(Fire fire = Fire::Yes) { SetText("", fire); }

    Event<> OnChange;

    bool AcceptsEvent(std::string_view event) const override { return event == "change"; }
    void HandleClientEvent(std::string_view event, const Json& params) override;

protected:
    void CollectListen(std::vector<std::string>& out) const override;

private:
    std::string m_text;
    DateTimeKind m_kind;
    std::string m_edit_mask;
    int m_first_day = 0;
};

//! Whether a calendar date exists.
bool ValidDate(int year, int month, int day);

}  // namespace fw::web
