/*
 * Registers a label's properties, stores new values through Change under their property numbers,
 * and reports a click. CollectListen names "click" only while OnClick has a handler.
 */
#include "framework/web/components/label.h"

namespace fw::web {

const PropertyTable& Label::ClassProperties() {
    static const PropertyTable table = [] {
        PropertyTable t(Component::ClassProperties());
        // Caption has no default here: unlike the other three, its first value comes from the
        // constructor. Their defaults repeat the field initialisers in label.h and must change
        // with them.
        t.Add(kCaption, "Caption", &Label::Caption, &Label::SetCaption, kToClient);
        t.Add(kAlignment, "Alignment", &Label::Alignment, &Label::SetAlignment, kToClient, TextAlign::Left);
        t.Add(kWordWrap, "WordWrap", &Label::WordWrap, &Label::SetWordWrap, kToClient, false);
        t.Add(kBold, "Bold", &Label::Bold, &Label::SetBold, kToClient, false);
        return t;
    }();
    return table;
}

void Label::SetCaption(std::string caption) { Change(m_caption, std::move(caption), kCaption); }
void Label::SetAlignment(TextAlign a) { Change(m_alignment, a, kAlignment); }
void Label::SetWordWrap(bool wrap) { Change(m_word_wrap, wrap, kWordWrap); }
void Label::SetBold(bool bold) { Change(m_bold, bold, kBold); }

void Label::HandleClientEvent(std::string_view event, const Json&) {
    if (event == "click") OnClick();
}

void Label::CollectListen(std::vector<std::string>& out) const {
    if (OnClick.Connected()) out.push_back("click");
}

}  // namespace fw::web
