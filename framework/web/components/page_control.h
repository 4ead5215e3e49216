#pragma once
// Tabbed pages. Tab sheets are the page control's children; a closable tab
// asks its OnClose handlers before it goes.

#include <string>

#include "framework/web/component.h"

namespace fw::web {

class TabSheet;

class PageControl : public Component {
public:
    enum Prop { kActivePageIndex = Component::kPropCount, kTabsVisible, kPropCount };

    PageControl() = default;
    const char* Kind() const override { return "pagecontrol"; }
    const PropertyTable& Properties() const override { return ClassProperties(); }
    static const PropertyTable& ClassProperties();

    //! Adds a page at the end.
    TabSheet* AddPage(std::string caption);
    int PageCount() const;
    TabSheet* Page(int index) const;
    int IndexOf(const TabSheet* page) const;
    int ActivePageIndex() const { return m_active; }
    void SetActivePageIndex(int index, Fire fire = Fire::Yes);
    TabSheet* ActivePage() const { return Page(m_active); }
    void SetActivePage(TabSheet* page, Fire fire = Fire::Yes) { SetActivePageIndex(IndexOf(page), fire); }
    //! Shows the tab bar (hidden: pages switched by code only).
    bool TabsVisible() const { return m_tabs_visible; }
    void SetTabsVisible(bool v);

    //! The active page changed.
    Event<> OnChange;

    bool AcceptsEvent(std::string_view event) const override { return event == "change"; }
    void HandleClientEvent(std::string_view event, const Json& params) override;
    //! Only a page whose tab the user can see can be chosen.
    bool TakesClientValue(std::string_view prop, const Json& value) const override;
    //! A page the user could bring to front: the active one, or one whose tab shows.
    bool PageReachable(const TabSheet* page) const;

private:
    int m_active = -1;
    bool m_tabs_visible = true;
};

class TabSheet : public Component {
public:
    enum Prop { kCaption = Component::kPropCount, kClosable, kTabVisible, kIcon, kPropCount };

    explicit TabSheet(std::string caption = "") : m_caption(std::move(caption)) { SetAlign(fw::web::Align::Client); }
    const char* Kind() const override { return "tabsheet"; }
    const PropertyTable& Properties() const override { return ClassProperties(); }
    static const PropertyTable& ClassProperties();

    const std::string& Caption() const { return m_caption; }
    void SetCaption(std::string caption);
    bool Closable() const { return m_closable; }
    void SetClosable(bool v);
    bool TabVisible() const { return m_tab_visible; }
    void SetTabVisible(bool v);
    const std::string& Icon() const { return m_icon; }
    void SetIcon(std::string icon);
    PageControl* Pages() const { return dynamic_cast<PageControl*>(Parent()); }

    //! The user closes the tab; a handler may set `allow` to false. When
    //! allowed, the sheet is destroyed with everything it owns.
    Event<bool&> OnClose;
    //! Closes the sheet as the user's close button does (OnClose first);
    //! true when it went, and then this object is gone.
    bool Close();

    bool AcceptsEvent(std::string_view event) const override { return event == "close"; }
    void HandleClientEvent(std::string_view event, const Json& params) override;
    const char* RefusesPart(std::string_view event, const Json& params) const override;
    bool ShowsChildren() const override;

private:
    std::string m_caption;
    bool m_closable = false;
    bool m_tab_visible = true;
    std::string m_icon;
};

}  // namespace fw::web
