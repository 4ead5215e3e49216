#pragma once
// Text entry: a one-line edit (with an input mask in the "99/99/9999"
// syntax and a character case), a number edit and a memo.

#include <string>
#include <vector>

#include "framework/web/component.h"
#include "framework/web/components/text_case.h"
#include "framework/web/keys.h"

namespace fw::web {

//! What edits share: the text, its change and key events.
class TextControl : public Component {
public:
    enum Prop { kText = Component::kPropCount, kMaxLength, kCharCase, kEmptyText, kTextAlign, kPropCount };

    const PropertyTable& Properties() const override { return ClassProperties(); }
    static const PropertyTable& ClassProperties();

    const std::string& Text() const { return m_text; }
    //! Fires OnChange when the text changes, unless told Fire::No.
    void SetText(std::string text, Fire fire = Fire::Yes);
    //! SetText for a text from the browser: no longer than MaxLength characters.
    void SetClientText(std::string text, Fire fire = Fire::Yes);
    int MaxLength() const { return m_max_length; }
    void SetMaxLength(int n);
    fw::web::CharCase CharCase() const { return m_char_case; }
    void SetCharCase(fw::web::CharCase c);
    //! Grey hint shown while empty.
    const std::string& EmptyText() const { return m_empty_text; }
    void SetEmptyText(std::string text);
    const std::string& TextAlign() const { return m_text_align; }
    void SetTextAlign(std::string align);
    void Clear() { SetText(""); }

    Event<> OnChange;
    //! A key pressed in the field (Enter, Escape, arrows and function keys).
    Event<int> OnKeyDown;
    //! The field lost the focus.
    Event<> OnExit;
    //! A click in the field.
    Event<> OnClick;

    bool AcceptsEvent(std::string_view event) const override;
    void HandleClientEvent(std::string_view event, const Json& params) override;

protected:
    void CollectListen(std::vector<std::string>& out) const override;

private:
    std::string m_text;
    int m_max_length = 0;
    fw::web::CharCase m_char_case = fw::web::CharCase::Normal;
    std::string m_empty_text;
    std::string m_text_align = "left";
};

class Edit : public TextControl {
public:
    enum Prop { kEditMask = TextControl::kPropCount, kPassword, kPropCount };

    explicit Edit(std::string text = "") { SetText(std::move(text), Fire::No); }
    const char* Kind() const override { return "edit"; }
    const PropertyTable& Properties() const override { return ClassProperties(); }
    static const PropertyTable& ClassProperties();

    //! Input mask: 9 a digit, a a letter, * any; other characters are literal ("99/99/9999").
    const std::string& EditMask() const { return m_edit_mask; }
    void SetEditMask(std::string mask);
    bool Password() const { return m_password; }
    void SetPassword(bool v);

private:
    std::string m_edit_mask;
    bool m_password = false;
};

class Memo : public TextControl {
public:
    enum Prop { kWordWrap = TextControl::kPropCount, kPropCount };

    explicit Memo(std::string text = "") { SetText(std::move(text), Fire::No); }
    const char* Kind() const override { return "memo"; }
    const PropertyTable& Properties() const override { return ClassProperties(); }
    static const PropertyTable& ClassProperties();

    bool WordWrap() const { return m_word_wrap; }
    void SetWordWrap(bool v);
    //! The text by lines.
    std::vector<std::string> Lines() const;
    void AddLine(const std::string& line);

private:
    bool m_word_wrap = true;
};

class NumberEdit : public Component {
public:
    enum Prop { kValue = Component::kPropCount, kBlank, kDecimals, kAllowNegative, kPropCount };

    NumberEdit() = default;
    const char* Kind() const override { return "number"; }
    const PropertyTable& Properties() const override { return ClassProperties(); }
    static const PropertyTable& ClassProperties();

    double Value() const { return m_value; }
    void SetValue(double v, Fire fire = Fire::Yes);
    //! Nothing typed.
    bool Blank() const { return m_blank; }
    void SetBlank(bool blank, Fire fire = Fire::Yes);
    int Decimals() const { return m_decimals; }
    void SetDecimals(int n);
    bool AllowNegative() const { return m_allow_negative; }
    void SetAllowNegative(bool v);

    Event<> OnChange;

    bool AcceptsEvent(std::string_view event) const override { return event == "change"; }
    void HandleClientEvent(std::string_view event, const Json& params) override;

protected:
    void CollectListen(std::vector<std::string>& out) const override;

private:
    double m_value = 0;
    bool m_blank = true;
    int m_decimals = 2;
    bool m_allow_negative = true;
};

}  // namespace fw::web
