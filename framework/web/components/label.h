/*
 * Declares a text component with alignment, wrapping, bold type and a click event. Getters read
 * the fields directly, while setters go through label.cpp so that a change is noted.
 */
#pragma once
// A text on a form. The caption is shown as text, line breaks as line breaks.

#include <string>

#include "framework/web/component.h"

namespace fw::web {

enum class TextAlign { Left, Center, Right };
// These names are the JSON form of the enum. A text that matches none of them reads as the first
// pair, Left.
NLOHMANN_JSON_SERIALIZE_ENUM(TextAlign, {{TextAlign::Left, "left"}, {TextAlign::Center, "center"}, {TextAlign::Right, "right"}})

class Label : public Component {
public:
    // Numbering goes on from Component's properties, so the two sets cannot collide. New entries
    // belong before kPropCount.
    enum Prop { kCaption = Component::kPropCount, kAlignment, kWordWrap, kBold, kPropCount };

    // Sets the field directly, without Change.
    explicit Label(std::string caption = "") : m_caption(std::move(caption)) {}
    const char* Kind() const override { return "label"; }
    const PropertyTable& Properties() const override { return ClassProperties(); }
    static const PropertyTable& ClassProperties();

    const std::string& Caption() const { return m_caption; }
    void SetCaption(std::string caption);
    TextAlign Alignment() const { return m_alignment; }
    void SetAlignment(TextAlign a);
    bool WordWrap() const { return m_word_wrap; }
    void SetWordWrap(bool wrap);
    bool Bold() const { return m_bold; }
    void SetBold(bool bold);

    Event<> OnClick;

    bool AcceptsEvent(std::string_view event) const override { return event == "click"; }
    void HandleClientEvent(std::string_view event, const Json& params) override;

protected:
    void CollectListen(std::vector<std::string>& out) const override;

private:
    std::string m_caption;
    TextAlign m_alignment = TextAlign::Left;
    bool m_word_wrap = false;
    bool m_bold = false;
};

}  // namespace fw::web
