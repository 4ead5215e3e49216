/*
 * Keeps the index of the active page in step with the TabSheet children and decides what the
 * browser may choose or close. Indexes count only children that are TabSheets, in child order, and
 * -1 means no active page. PageReachable is the shared rule: TakesClientValue uses it to check an
 * index sent by the page, and TabSheet::ShowsChildren uses it for the sheet's content.
 */
#include "framework/web/components/page_control.h"

namespace fw::web {

const PropertyTable& PageControl::ClassProperties() {
    static const PropertyTable table = [] {
        PropertyTable t(Component::ClassProperties());
        t.Add(kActivePageIndex, "ActivePageIndex", &PageControl::ActivePageIndex, &PageControl::SetActivePageIndex,
              kClientValue);
        t.Add(kTabsVisible, "TabsVisible", &PageControl::TabsVisible, &PageControl::SetTabsVisible, kToClient, true);
        return t;
    }();
    return table;
}

TabSheet* PageControl::AddPage(std::string caption) {
    TabSheet* page = Add<TabSheet>(std::move(caption));
    // With no active page the first one becomes active, without OnChange. That is page 0, not
    // necessarily the one just added, if the index had been set to -1 meanwhile.
    if (m_active < 0) SetActivePageIndex(0, Fire::No);
    return page;
}

int PageControl::PageCount() const {
    int n = 0;
    for (Component* c : Children())
        if (dynamic_cast<TabSheet*>(c)) ++n;
    return n;
}

TabSheet* PageControl::Page(int index) const {
    int i = 0;
    for (Component* c : Children())
        if (auto* page = dynamic_cast<TabSheet*>(c)) {
            if (i == index) return page;
            ++i;
        }
    return nullptr;
}

int PageControl::IndexOf(const TabSheet* page) const {
    int i = 0;
    for (Component* c : Children())
        if (auto* p = dynamic_cast<TabSheet*>(c)) {
            if (p == page) return i;
            ++i;
        }
    return -1;
}

void PageControl::SetActivePageIndex(int index, Fire fire) {
    // Out of range becomes -1 instead of failing: with 3 pages, 3 or -5 leaves none active.
    // SetActivePage with a foreign sheet ends here too, as IndexOf gives -1.
    if (index < -1 || index >= PageCount()) index = -1;
    if (Change(m_active, index, kActivePageIndex) && fire == Fire::Yes) OnChange();
}

void PageControl::SetTabsVisible(bool v) { Change(m_tabs_visible, v, kTabsVisible); }

void PageControl::HandleClientEvent(std::string_view event, const Json&) {
    if (event == "change") OnChange();
}

// The active page counts even when its tab is hidden, because code may have brought it to front.
// The parent check keeps out null and sheets of another control.
bool PageControl::PageReachable(const TabSheet* page) const {
    if (!page || page->Pages() != this) return false;
    if (page == ActivePage()) return true;
    return m_tabs_visible && page->TabVisible() && page->Visible();
}

bool PageControl::TakesClientValue(std::string_view prop, const Json& value) const {
    if (prop != "ActivePageIndex") return true;
    if (!value.is_number_integer()) return false;
    // Read as 64 bits and range-checked before the cast to int; otherwise 4294967296 could shrink
    // to 0 and pass as the first page.
    const int64_t i = value.get<int64_t>();
    return i >= 0 && i < PageCount() && PageReachable(Page(int(i)));
}

const PropertyTable& TabSheet::ClassProperties() {
    static const PropertyTable table = [] {
        PropertyTable t(Component::ClassProperties());
        t.Add(kCaption, "Caption", &TabSheet::Caption, &TabSheet::SetCaption, kToClient, "");
        t.Add(kClosable, "Closable", &TabSheet::Closable, &TabSheet::SetClosable, kToClient, false);
        t.Add(kTabVisible, "TabVisible", &TabSheet::TabVisible, &TabSheet::SetTabVisible, kToClient, true);
        t.Add(kIcon, "Icon", &TabSheet::Icon, &TabSheet::SetIcon, kToClient, "");
        return t;
    }();
    return table;
}

void TabSheet::SetCaption(std::string caption) { Change(m_caption, std::move(caption), kCaption); }
void TabSheet::SetClosable(bool v) { Change(m_closable, v, kClosable); }
void TabSheet::SetTabVisible(bool v) { Change(m_tab_visible, v, kTabVisible); }
void TabSheet::SetIcon(std::string icon) { Change(m_icon, std::move(icon), kIcon); }

// A sheet outside a page control has no tabs to hide behind, so its children always show.
bool TabSheet::ShowsChildren() const {
    const PageControl* pages = Pages();
    return !pages || pages->PageReachable(this);
}

// Returns the reason for refusing a close, or nullptr to let the event through; a close needs a
// close button the user could have pressed.
const char* TabSheet::RefusesPart(std::string_view event, const Json&) const {
    if (event != "close") return nullptr;
    const PageControl* pages = Pages();
    if (!m_closable || !m_tab_visible || !pages || !pages->TabsVisible()) return "aba sem botão de fechar";
    return nullptr;
}

void TabSheet::HandleClientEvent(std::string_view event, const Json&) {
    if (event != "close" || !m_closable) return;
    Close();
}

bool TabSheet::Close() {
    bool allow = true;
    OnClose(allow);
    if (!allow) return false;
    PageControl* pages = Pages();
    if (!pages) return false;
    // Index, active state and the control's pointer are taken before Free, since afterwards no
    // member may be touched.
    const int index = pages->IndexOf(this);
    const bool was_active = pages->ActivePageIndex() == index;
    Free();  // this object is gone from here on
    const int count = pages->PageCount();
    // Closing the active last page of 3 (index 2) selects min(2, 1) = 1. Closing page 0 while 2 is
    // active moves the index to 1 without OnChange, because the same sheet stays in front.
    if (was_active)
        pages->SetActivePageIndex(count == 0 ? -1 : std::min(index, count - 1));
    else if (pages->ActivePageIndex() > index)
        pages->SetActivePageIndex(pages->ActivePageIndex() - 1, Fire::No);
    return true;
}

}  // namespace fw::web
