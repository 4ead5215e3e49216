/*
 * Declares a combo box whose state is an item list, an index into it and a text, with the style
 * deciding whether text outside the list may stay. SetItemIndex and SetText each update the
 * other's value, and the data-bound subclasses load their fields through one or the other.
 */
#pragma once
// A drop-down list of texts; in the DropDown style the text can also be typed.

#include <string>
#include <vector>

#include "framework/web/component.h"
#include "framework/web/components/text_case.h"

namespace fw::web {

enum class ComboStyle { DropDown, DropDownList };
// The nlohmann macro reads a JSON value not listed here as the first pair, so an unknown style
// becomes DropDown.
NLOHMANN_JSON_SERIALIZE_ENUM(ComboStyle, {{ComboStyle::DropDown, "dropDown"}, {ComboStyle::DropDownList, "dropDownList"}})

class ComboBox : public Component {
public:
    enum Prop { kItems = Component::kPropCount, kItemIndex, kText, kStyle, kCharCase, kEmptyText, kPropCount };

    ComboBox() = default;
    const char* Kind() const override { return "combo"; }
    const PropertyTable& Properties() const override { return ClassProperties(); }
    static const PropertyTable& ClassProperties();

    const std::vector<std::string>& Items() const { return m_items; }
    void SetItems(std::vector<std::string> items);
    void AddItem(std::string item);
    //! Selected item, -1 for none.
    int ItemIndex() const { return m_item_index; }
    void SetItemIndex(int index, Fire fire = Fire::Yes);
    //! The shown text: the selected item, or what was typed.
    const std::string& Text() const { return m_text; }
    void SetText(std::string text, Fire fire = Fire::Yes);
    ComboStyle Style() const { return m_style; }
    // DBLookupComboBox calls this from its constructor, where an override in a class derived from
    // that one is not reached yet.
    virtual void SetStyle(ComboStyle style);
    fw::web::CharCase CharCase() const { return m_char_case; }
    void SetCharCase(fw::web::CharCase c);
    const std::string& EmptyText() const { return m_empty_text; }
    void SetEmptyText(std::string text);

    Event<> OnChange;
    Event<> OnSelect;

    bool AcceptsEvent(std::string_view event) const override { return event == "change" || event == "select"; }
    void HandleClientEvent(std::string_view event, const Json& params) override;

protected:
    void CollectListen(std::vector<std::string>& out) const override;

private:
    std::vector<std::string> m_items;
    // Stays -1 or a valid position in m_items: SetItemIndex turns other values into -1, and
    // SetItems drops an index past the new end.
    int m_item_index = -1;
    std::string m_text;
    ComboStyle m_style = ComboStyle::DropDown;
    fw::web::CharCase m_char_case = fw::web::CharCase::Normal;
    std::string m_empty_text;
};

}  // namespace fw::web
