#pragma once
// A push button. A button with a modal result closes its modal form with it.
// A button that abandons the edit ("Cancelar": one set so, or one closing
// its modal form with mrCancel) is pressed without a judgement of the box
// or cell the focus left for it: the page sends none, and the server writes
// nothing typed into its form's data and lets its click past a message
// refusing what was typed.

#include <string>

#include "framework/web/component.h"
#include "framework/web/session.h"

namespace fw::web {

class Button : public Component {
public:
    enum Prop { kCaption = Component::kPropCount, kIcon, kDefault, kCancel, kAbandons, kScreenMask, kPropCount };

    explicit Button(std::string caption = "") : m_caption(std::move(caption)) {}
    const char* Kind() const override { return "button"; }
    const PropertyTable& Properties() const override { return ClassProperties(); }
    static const PropertyTable& ClassProperties();

    const std::string& Caption() const { return m_caption; }
    void SetCaption(std::string caption);
    //! Icon name of the style sheet ("save", "search", ...); empty: none.
    const std::string& Icon() const { return m_icon; }
    void SetIcon(std::string icon);
    int ModalResult() const { return m_modal_result; }
    void SetModalResult(int result);
    //! Enter in the form presses it.
    bool Default() const { return m_default; }
    void SetDefault(bool v);
    //! Escape in the form presses it.
    bool Cancel() const { return m_cancel; }
    void SetCancel(bool v);
    //! Its click drops what is being typed ("Cancelar"): leaving a box for it
    //! judges nothing, so no refusal of the box stands in its way. A button
    //! closing its modal form with mrCancel abandons without being set so.
    bool Abandons() const { return m_abandons || m_modal_result == mrCancel; }
    void SetAbandons(bool v);
    //! While its click runs, the browser greys the form with this text; empty: no mask.
    const std::string& ScreenMask() const { return m_screen_mask; }
    void SetScreenMask(std::string message);

    //! Runs the click as if pressed (handlers, then the modal result).
    void Click();

    Event<> OnClick;

    bool AcceptsEvent(std::string_view event) const override { return event == "click"; }
    void HandleClientEvent(std::string_view event, const Json& params) override;

private:
    std::string m_caption;
    std::string m_icon;
    int m_modal_result = 0;
    bool m_default = false;
    bool m_cancel = false;
    bool m_abandons = false;
    std::string m_screen_mask;
};

}  // namespace fw::web
