/*
 * Holds the property table, setters and click handling of menu items. A click from the page fires
 * OnClick only on an item without children, so one that has sub-items stays silent.
 */
#include "framework/web/components/menu.h"

namespace fw::web {

const PropertyTable& MenuItem::ClassProperties() {
    // Built once, on the first call, from a copy of Component's table.
    static const PropertyTable table = [] {
        PropertyTable t(Component::ClassProperties());
        t.Add(kCaption, "Caption", &MenuItem::Caption, &MenuItem::SetCaption, kToClient, "");
        t.Add(kIcon, "Icon", &MenuItem::Icon, &MenuItem::SetIcon, kToClient, "");
        return t;
    }();
    return table;
}

void MenuItem::SetCaption(std::string caption) { Change(m_caption, std::move(caption), kCaption); }
void MenuItem::SetIcon(std::string icon) { Change(m_icon, std::move(icon), kIcon); }

void MenuItem::HandleClientEvent(std::string_view event, const Json&) {
    if (event == "click" && Children().empty()) OnClick();
}

}  // namespace fw::web
