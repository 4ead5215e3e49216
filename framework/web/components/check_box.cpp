/*
 * Implements a check box and a radio group, whose state the browser may post. A setter called with
 * Fire::Yes runs OnClick if the value changed, while a posted click runs it without comparing.
 * Both ask for clicks only while a handler is connected.
 */
#include "framework/web/components/check_box.h"

namespace fw::web {

const PropertyTable& CheckBox::ClassProperties() {
    static const PropertyTable table = [] {
        PropertyTable t(Component::ClassProperties());
        t.Add(kCaption, "Caption", &CheckBox::Caption, &CheckBox::SetCaption, kToClient, "");
        t.Add(kChecked, "Checked", &CheckBox::Checked, &CheckBox::SetChecked, kClientValue, false);
        return t;
    }();
    return table;
}

void CheckBox::SetCaption(std::string caption) { Change(m_caption, std::move(caption), kCaption); }
void CheckBox::SetChecked(bool checked, Fire fire) {
    if (Change(m_checked, checked, kChecked) && fire == Fire::Yes) OnClick();
}

void CheckBox::HandleClientEvent(std::string_view event, const Json&) {
    if (event == "click") OnClick();
}

void CheckBox::CollectListen(std::vector<std::string>& out) const {
    if (OnClick.Connected()) out.push_back("click");
}

const PropertyTable& RadioGroup::ClassProperties() {
    static const PropertyTable table = [] {
        PropertyTable t(Component::ClassProperties());
        t.Add(kCaption, "Caption", &RadioGroup::Caption, &RadioGroup::SetCaption, kToClient, "");
        t.Add(kItems, "Items", &RadioGroup::Items, &RadioGroup::SetItems, kToClient, Json::array());
        t.Add(kItemIndex, "ItemIndex", &RadioGroup::ItemIndex, &RadioGroup::SetItemIndex, kClientValue, -1);
        t.Add(kColumns, "Columns", &RadioGroup::Columns, &RadioGroup::SetColumns, kToClient, 1);
        return t;
    }();
    return table;
}

void RadioGroup::SetCaption(std::string caption) { Change(m_caption, std::move(caption), kCaption); }
void RadioGroup::SetItems(std::vector<std::string> items) {
    Change(m_items, std::move(items), kItems);
    // Tested against the new list, so the items must be replaced first. With index 4, a new list
    // of three items clears the selection without a click; index 2 stays, even if its text is now
    // another.
    if (m_item_index >= int(m_items.size())) SetItemIndex(-1, Fire::No);
}
void RadioGroup::SetItemIndex(int index, Fire fire) {
    // An index out of range means no selection. Items therefore have to be set before the index:
    // choosing 1 in an empty group gives -1, which is no change from the default and fires
    // nothing.
    if (index < -1 || index >= int(m_items.size())) index = -1;
    if (Change(m_item_index, index, kItemIndex) && fire == Fire::Yes) OnClick();
}
void RadioGroup::SetColumns(int n) { Change(m_columns, n, kColumns); }

void RadioGroup::HandleClientEvent(std::string_view event, const Json&) {
    if (event == "click") OnClick();
}

void RadioGroup::CollectListen(std::vector<std::string>& out) const {
    if (OnClick.Connected()) out.push_back("click");
}

}  // namespace fw::web
