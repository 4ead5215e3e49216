/*
 * Describes a button's properties and runs its click, whether posted by the browser or called by
 * the server. Click hands a modal result other than 0 to the nearest form up the visual tree.
 */
#include "framework/web/components/button.h"

#include "framework/web/components/form.h"

namespace fw::web {

const PropertyTable& Button::ClassProperties() {
    static const PropertyTable table = [] {
        PropertyTable t(Component::ClassProperties());
        t.Add(kCaption, "Caption", &Button::Caption, &Button::SetCaption, kToClient, "");
        t.Add(kIcon, "Icon", &Button::Icon, &Button::SetIcon, kToClient, "");
        t.Add(kDefault, "Default", &Button::Default, &Button::SetDefault, kToClient, false);
        t.Add(kCancel, "Cancel", &Button::Cancel, &Button::SetCancel, kToClient, false);
        t.Add(kAbandons, "Abandons", &Button::Abandons, &Button::SetAbandons, kToClient, false);
        t.Add(kScreenMask, "ScreenMask", &Button::ScreenMask, &Button::SetScreenMask, kToClient, "");
        return t;
    }();
    return table;
}

void Button::SetCaption(std::string caption) { Change(m_caption, std::move(caption), kCaption); }
void Button::SetIcon(std::string icon) { Change(m_icon, std::move(icon), kIcon); }
void Button::SetDefault(bool v) { Change(m_default, v, kDefault); }
void Button::SetCancel(bool v) { Change(m_cancel, v, kCancel); }
void Button::SetAbandons(bool v) {
    // Abandons() also holds for a modal result of mrCancel, so the combined answer is compared,
    // not the member. Setting true on an mrCancel button changes m_abandons but sends nothing.
    const bool was = Abandons();
    m_abandons = v;
    if (Abandons() != was) MarkDirty(kAbandons);
}

void Button::SetModalResult(int result) {
    // The result itself is not a property; the browser learns of it just through Abandons, when
    // mrCancel is set or replaced.
    const bool was = Abandons();
    m_modal_result = result;
    if (Abandons() != was) MarkDirty(kAbandons);
}
void Button::SetScreenMask(std::string message) { Change(m_screen_mask, std::move(message), kScreenMask); }

void Button::Click() {
    OnClick();
    // Read after the handlers, so a handler can still set or clear the result for this click.
    if (m_modal_result != 0)
        if (Form* f = OwnerForm()) f->SetModalResult(m_modal_result);
}

void Button::HandleClientEvent(std::string_view event, const Json&) {
    if (event == "click") Click();
}

}  // namespace fw::web
