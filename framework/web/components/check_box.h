/*
 * Holds the state of two click-driven inputs: a ticked flag with a caption, and a list of texts
 * with one selected index. Each class exposes its state through a property table and its client
 * events through AcceptsEvent, HandleClientEvent and CollectListen. The setters for the flag and
 * the index take a Fire argument, which the data-bound subclasses pass as Fire::No when they load
 * a field's value.
 */
#pragma once
// A check box and a group of radio buttons.

#include <string>
#include <vector>

#include "framework/web/component.h"

namespace fw::web {

class CheckBox : public Component {
public:
    // Ids go on from the base class's count, so they cannot collide with inherited ones; a
    // subclass can go on from this kPropCount in the same way.
    enum Prop { kCaption = Component::kPropCount, kChecked, kPropCount };

    explicit CheckBox(std::string caption = "") : m_caption(std::move(caption)) {}
    const char* Kind() const override { return "check"; }
    const PropertyTable& Properties() const override { return ClassProperties(); }
    static const PropertyTable& ClassProperties();

    const std::string& Caption() const { return m_caption; }
    void SetCaption(std::string caption);
    bool Checked() const { return m_checked; }
    void SetChecked(bool checked, Fire fire = Fire::Yes);

    //! Fires when the box is ticked or cleared.
    Event<> OnClick;

    bool AcceptsEvent(std::string_view event) const override { return event == "click"; }
    void HandleClientEvent(std::string_view event, const Json& params) override;

protected:
    void CollectListen(std::vector<std::string>& out) const override;

private:
    std::string m_caption;
    bool m_checked = false;
};

class RadioGroup : public Component {
public:
    enum Prop { kCaption = Component::kPropCount, kItems, kItemIndex, kColumns, kPropCount };

    explicit RadioGroup(std::string caption = "") : m_caption(std::move(caption)) {}
    const char* Kind() const override { return "radiogroup"; }
    const PropertyTable& Properties() const override { return ClassProperties(); }
    static const PropertyTable& ClassProperties();

    const std::string& Caption() const { return m_caption; }
    void SetCaption(std::string caption);
    const std::vector<std::string>& Items() const { return m_items; }
    void SetItems(std::vector<std::string> items);
    int ItemIndex() const { return m_item_index; }
    void SetItemIndex(int index, Fire fire = Fire::Yes);
    int Columns() const { return m_columns; }
    void SetColumns(int n);

    Event<> OnClick;

    bool AcceptsEvent(std::string_view event) const override { return event == "click"; }
    void HandleClientEvent(std::string_view event, const Json& params) override;

protected:
    void CollectListen(std::vector<std::string>& out) const override;

private:
    std::string m_caption;
    std::vector<std::string> m_items;
    // -1 means no button is selected; DBRadioGroup::DataChange passes it when the field is null or
    // matches no key.
    int m_item_index = -1;
    int m_columns = 1;
};

}  // namespace fw::web
