/*
 * Builds menus as a component tree: the bar and its items both create sub-items through AddItem,
 * which adds a MenuItem child and returns it, so menus nest to whatever depth is wanted.
 */
#pragma once
// A menu bar whose items are components: top items open their sub-items.

#include <string>

#include "framework/web/component.h"

namespace fw::web {

class MenuItem : public Component {
public:
    // Numbering goes on from Component's ids, so these never collide with the inherited ones in
    // the same table.
    enum Prop { kCaption = Component::kPropCount, kIcon, kPropCount };

    explicit MenuItem(std::string caption = "") : m_caption(std::move(caption)) {}
    const char* Kind() const override { return "menuitem"; }
    const PropertyTable& Properties() const override { return ClassProperties(); }
    static const PropertyTable& ClassProperties();

    const std::string& Caption() const { return m_caption; }
    void SetCaption(std::string caption);
    const std::string& Icon() const { return m_icon; }
    void SetIcon(std::string icon);
    //! Adds a sub-item.
    MenuItem* AddItem(std::string caption) { return Add<MenuItem>(std::move(caption)); }
    // Fires OnClick from code even when the item has sub-items; HandleClientEvent ignores the
    // click in that case.
    void Click() { OnClick(); }

    Event<> OnClick;

    bool AcceptsEvent(std::string_view event) const override { return event == "click"; }
    void HandleClientEvent(std::string_view event, const Json& params) override;

private:
    std::string m_caption;
    std::string m_icon;
};

class MenuBar : public Component {
public:
    MenuBar() = default;
    const char* Kind() const override { return "menubar"; }
    MenuItem* AddItem(std::string caption) { return Add<MenuItem>(std::move(caption)); }
};

}  // namespace fw::web
