/*
 * Keeps the state of text and number inputs and mirrors it to the browser through property tables.
 * A setter hands its new value to Change with the property's index, and OnChange runs only where a
 * text, value or blank flag really differs and the caller did not pass Fire::No. Browser text
 * enters through SetClientText, which cuts it to length before SetText applies the character case.
 */
#include "framework/web/components/edit.h"

#include <sstream>

namespace fw::web {

const PropertyTable& TextControl::ClassProperties() {
    static const PropertyTable table = [] {
        // Starts from a copy of the base table, so inherited properties stay. The class's own
        // indexes begin at Component::kPropCount and cannot collide with them.
        PropertyTable t(Component::ClassProperties());
        t.Add(kText, "Text", &TextControl::Text, &TextControl::SetClientText, kClientValue, "");
        t.Add(kMaxLength, "MaxLength", &TextControl::MaxLength, &TextControl::SetMaxLength, kToClient, 0);
        t.Add(kCharCase, "CharCase", &TextControl::CharCase, &TextControl::SetCharCase, kToClient, CharCase::Normal);
        t.Add(kEmptyText, "EmptyText", &TextControl::EmptyText, &TextControl::SetEmptyText, kToClient, "");
        t.Add(kTextAlign, "TextAlign", &TextControl::TextAlign, &TextControl::SetTextAlign, kToClient, "left");
        return t;
    }();
    return table;
}

void TextControl::SetText(std::string text, Fire fire) {
    // The case is applied before comparing: if it turns "abc" into "ABC", setting "abc" over "ABC"
    // fires nothing.
    if (Change(m_text, ApplyCharCase(std::move(text), m_char_case), kText) && fire == Fire::Yes) OnChange();
}
void TextControl::SetClientText(std::string text, Fire fire) {
    // The browser's box refuses more than MaxLength characters; a request
    // that carries more is cut here too, at a character's boundary.
    if (m_max_length > 0) {
        // i counts bytes and n characters: each pass takes one byte plus the UTF-8 continuation
        // bytes (10xxxxxx) after it. With a limit of 2, "aéb" (4 bytes) stops at i = 3 and keeps
        // "aé". A shorter text ends with i at its size and is left whole.
        size_t i = 0;
        for (int n = 0; i < text.size() && n < m_max_length; ++n) {
            ++i;
            while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
        }
        text.resize(i);
    }
    SetText(std::move(text), fire);
}
// Text already held is not cut; the new limit applies from the next SetClientText.
void TextControl::SetMaxLength(int n) { Change(m_max_length, n, kMaxLength); }
void TextControl::SetCharCase(fw::web::CharCase c) {
    Change(m_char_case, c, kCharCase);
    // Puts the held text through the new case, so it must follow the line above; no OnChange runs
    // for it.
    SetText(m_text, Fire::No);
}
void TextControl::SetEmptyText(std::string text) { Change(m_empty_text, std::move(text), kEmptyText); }
void TextControl::SetTextAlign(std::string align) { Change(m_text_align, std::move(align), kTextAlign); }

bool TextControl::AcceptsEvent(std::string_view event) const {
    return event == "change" || event == "keydown" || event == "exit" || event == "click";
}

void TextControl::HandleClientEvent(std::string_view event, const Json& params) {
    if (event == "change") OnChange();
    // A missing "key" arrives as 0.
    if (event == "keydown") OnKeyDown(params.value("key", 0));
    if (event == "exit") OnExit();
    if (event == "click") OnClick();
}

// The names must match those HandleClientEvent tests, or a connected handler would never run.
void TextControl::CollectListen(std::vector<std::string>& out) const {
    if (OnChange.Connected()) out.push_back("change");
    if (OnKeyDown.Connected()) out.push_back("keydown");
    if (OnExit.Connected()) out.push_back("exit");
    if (OnClick.Connected()) out.push_back("click");
}

const PropertyTable& Edit::ClassProperties() {
    static const PropertyTable table = [] {
        PropertyTable t(TextControl::ClassProperties());
        t.Add(kEditMask, "EditMask", &Edit::EditMask, &Edit::SetEditMask, kToClient, "");
        t.Add(kPassword, "Password", &Edit::Password, &Edit::SetPassword, kToClient, false);
        return t;
    }();
    return table;
}

void Edit::SetEditMask(std::string mask) { Change(m_edit_mask, std::move(mask), kEditMask); }
void Edit::SetPassword(bool v) { Change(m_password, v, kPassword); }

const PropertyTable& Memo::ClassProperties() {
    static const PropertyTable table = [] {
        PropertyTable t(TextControl::ClassProperties());
        t.Add(kWordWrap, "WordWrap", &Memo::WordWrap, &Memo::SetWordWrap, kToClient, true);
        return t;
    }();
    return table;
}

void Memo::SetWordWrap(bool v) { Change(m_word_wrap, v, kWordWrap); }

std::vector<std::string> Memo::Lines() const {
    std::vector<std::string> lines;
    std::istringstream in(Text());
    std::string line;
    // Splits at \n only, hence the \r removed below. "a\r\n\r\nb" gives "a", "" and "b"; a final
    // newline adds no empty line, and an empty text gives no lines.
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// An empty memo takes the line without a leading newline, so adding "" to it changes nothing.
void Memo::AddLine(const std::string& line) { SetText(Text().empty() ? line : Text() + "\n" + line); }

const PropertyTable& NumberEdit::ClassProperties() {
    static const PropertyTable table = [] {
        PropertyTable t(Component::ClassProperties());
        t.Add(kValue, "Value", &NumberEdit::Value, &NumberEdit::SetValue, kClientValue);
        t.Add(kBlank, "Blank", &NumberEdit::Blank, &NumberEdit::SetBlank, kClientValue);
        t.Add(kDecimals, "Decimals", &NumberEdit::Decimals, &NumberEdit::SetDecimals, kToClient, 2);
        t.Add(kAllowNegative, "AllowNegative", &NumberEdit::AllowNegative, &NumberEdit::SetAllowNegative, kToClient, true);
        return t;
    }();
    return table;
}

void NumberEdit::SetValue(double v, Fire fire) {
    // The single | is deliberate: || would skip clearing the blank flag whenever the number
    // changed. Setting 0 on a blank edit still counts as a change, because the flag flips.
    const bool changed = Change(m_value, v, kValue) | Change(m_blank, false, kBlank);
    if (changed && fire == Fire::Yes) OnChange();
}
void NumberEdit::SetBlank(bool blank, Fire fire) {
    // The number is kept: after SetValue(5) and SetBlank(true), Value() still returns 5, so
    // callers must test Blank() first.
    if (Change(m_blank, blank, kBlank) && fire == Fire::Yes) OnChange();
}
void NumberEdit::SetDecimals(int n) { Change(m_decimals, n, kDecimals); }
void NumberEdit::SetAllowNegative(bool v) { Change(m_allow_negative, v, kAllowNegative); }

void NumberEdit::HandleClientEvent(std::string_view event, const Json&) {
    if (event == "change") OnChange();
}

void NumberEdit::CollectListen(std::vector<std::string>& out) const {
    if (OnChange.Connected()) out.push_back("change");
}

}  // namespace fw::web
