#pragma once
// Containers: a panel (optionally with a caption bar) and a group box.

#include <string>

#include "framework/web/component.h"

namespace fw::web {

class Panel : public Component {
public:
    enum Prop { kCaption = Component::kPropCount, kBorder, kCollapsible, kPropCount };

    Panel() = default;
    const char* Kind() const override { return "panel"; }
    const PropertyTable& Properties() const override { return ClassProperties(); }
    static const PropertyTable& ClassProperties();

    //! A title bar above the content; empty: none.
    const std::string& Caption() const { return m_caption; }
    void SetCaption(std::string caption);
    bool Border() const { return m_border; }
    void SetBorder(bool border);
    //! A left or right band the user folds to a strip (its Hint names the
    //! folding); the browser folds it by itself on a narrow page.
    bool Collapsible() const { return m_collapsible; }
    void SetCollapsible(bool collapsible);

    Event<> OnClick;

    bool AcceptsEvent(std::string_view event) const override { return event == "click"; }
    void HandleClientEvent(std::string_view event, const Json& params) override;

protected:
    void CollectListen(std::vector<std::string>& out) const override;

private:
    std::string m_caption;
    bool m_border = false;
    bool m_collapsible = false;
};

class GroupBox : public Component {
public:
    enum Prop { kCaption = Component::kPropCount, kPropCount };

    explicit GroupBox(std::string caption = "") : m_caption(std::move(caption)) {}
    const char* Kind() const override { return "groupbox"; }
    const PropertyTable& Properties() const override { return ClassProperties(); }
    static const PropertyTable& ClassProperties();

    const std::string& Caption() const { return m_caption; }
    void SetCaption(std::string caption);

private:
    std::string m_caption;
};

}  // namespace fw::web
