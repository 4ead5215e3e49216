/*
 * Keeps a combo box's item list, selected index and text in step. Choosing an index copies that
 * item into the text, and setting a text looks up its index. Both setters update the two
 * properties before raising OnChange, so a handler sees them agree and runs once per call at most.
 */
#include "framework/web/components/combo_box.h"

namespace fw::web {

const PropertyTable& ComboBox::ClassProperties() {
    static const PropertyTable table = [] {
        PropertyTable t(Component::ClassProperties());
        t.Add(kItems, "Items", &ComboBox::Items, &ComboBox::SetItems, kToClient, Json::array());
        t.Add(kItemIndex, "ItemIndex", &ComboBox::ItemIndex, &ComboBox::SetItemIndex, kClientValue, -1);
        t.Add(kText, "Text", &ComboBox::Text, &ComboBox::SetText, kClientValue, "");
        t.Add(kStyle, "Style", &ComboBox::Style, &ComboBox::SetStyle, kToClient, ComboStyle::DropDown);
        t.Add(kCharCase, "CharCase", &ComboBox::CharCase, &ComboBox::SetCharCase, kToClient, CharCase::Normal);
        t.Add(kEmptyText, "EmptyText", &ComboBox::EmptyText, &ComboBox::SetEmptyText, kToClient, "");
        return t;
    }();
    return table;
}

void ComboBox::SetItems(std::vector<std::string> items) {
    Change(m_items, std::move(items), kItems);
    // Must follow the list change, as the old index is checked against the new size: index 4 with
    // three new items becomes -1.
    if (m_item_index >= int(m_items.size())) SetItemIndex(-1, Fire::No);
}

void ComboBox::AddItem(std::string item) {
    // Appended in place rather than through Change, so the property is marked dirty by hand.
    m_items.push_back(std::move(item));
    MarkDirty(kItems);
}

void ComboBox::SetItemIndex(int index, Fire fire) {
    if (index < -1 || index >= int(m_items.size())) index = -1;
    bool changed = Change(m_item_index, index, kItemIndex);
    if (index >= 0)
        changed |= Change(m_text, m_items[size_t(index)], kText);
    else if (m_style == ComboStyle::DropDownList)
        changed |= Change(m_text, std::string(), kText);
    if (changed && fire == Fire::Yes) OnChange();
}

void ComboBox::SetText(std::string text, Fire fire) {
    // Case is applied first, because the lookup below compares exactly.
    text = ApplyCharCase(std::move(text), m_char_case);
    int index = -1;
    // There is no break, so the last of equal items wins: "A" in {"A", "B", "A"} gives index 2.
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i] == text) index = int(i);
    // A list-only combo cannot keep text that is not an item; it falls back to empty with index
    // -1.
    if (index < 0 && m_style == ComboStyle::DropDownList && !text.empty()) text.clear();
    bool changed = Change(m_text, std::move(text), kText);
    changed |= Change(m_item_index, index, kItemIndex);
    if (changed && fire == Fire::Yes) OnChange();
}

void ComboBox::SetStyle(ComboStyle style) { Change(m_style, style, kStyle); }
void ComboBox::SetCharCase(fw::web::CharCase c) { Change(m_char_case, c, kCharCase); }
void ComboBox::SetEmptyText(std::string text) { Change(m_empty_text, std::move(text), kEmptyText); }

void ComboBox::HandleClientEvent(std::string_view event, const Json&) {
    if (event == "change") OnChange();
    if (event == "select") {
        OnSelect();
        OnChange();
    }
}

void ComboBox::CollectListen(std::vector<std::string>& out) const {
    if (OnChange.Connected()) out.push_back("change");
    if (OnSelect.Connected()) out.push_back("select");
}

}  // namespace fw::web
