/*
 * Gives panels and group boxes their property tables and setters, and panels their click event.
 * Each table starts as a copy of Component's and is built once, on first use. The setters hand the
 * field, the new value and the property id to Change.
 */
#include "framework/web/components/panel.h"

namespace fw::web {

const PropertyTable& Panel::ClassProperties() {
    static const PropertyTable table = [] {
        PropertyTable t(Component::ClassProperties());
        t.Add(kCaption, "Caption", &Panel::Caption, &Panel::SetCaption, kToClient, "");
        t.Add(kBorder, "Border", &Panel::Border, &Panel::SetBorder, kToClient, false);
        t.Add(kCollapsible, "Collapsible", &Panel::Collapsible, &Panel::SetCollapsible, kToClient, false);
        return t;
    }();
    return table;
}

void Panel::SetCaption(std::string caption) { Change(m_caption, std::move(caption), kCaption); }
void Panel::SetBorder(bool border) { Change(m_border, border, kBorder); }
void Panel::SetCollapsible(bool collapsible) { Change(m_collapsible, collapsible, kCollapsible); }

void Panel::HandleClientEvent(std::string_view event, const Json&) {
    if (event == "click") OnClick();
}

// Names "click" only while a handler is connected, so the list depends on the handlers present
// when it is collected; AcceptsEvent takes a click either way.
void Panel::CollectListen(std::vector<std::string>& out) const {
    if (OnClick.Connected()) out.push_back("click");
}

const PropertyTable& GroupBox::ClassProperties() {
    static const PropertyTable table = [] {
        PropertyTable t(Component::ClassProperties());
        t.Add(kCaption, "Caption", &GroupBox::Caption, &GroupBox::SetCaption, kToClient, "");
        return t;
    }();
    return table;
}

void GroupBox::SetCaption(std::string caption) { Change(m_caption, std::move(caption), kCaption); }

}  // namespace fw::web
