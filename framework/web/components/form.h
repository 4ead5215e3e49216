#pragma once
// A form: the page of the session's main form, a window, or a modal window
// whose ShowModal returns its modal result to the handler that showed it.

#include <string>

#include "framework/web/component.h"
#include "framework/web/keys.h"
#include "framework/web/session.h"

namespace fw::web {

enum class BorderStyle { Sizeable, Dialog, Single, None };
NLOHMANN_JSON_SERIALIZE_ENUM(BorderStyle, {{BorderStyle::Sizeable, "sizeable"},
                                           {BorderStyle::Dialog, "dialog"},
                                           {BorderStyle::Single, "single"},
                                           {BorderStyle::None, "none"}})

//! Keys that move the focus from control to control of a form, in tab order
//! (TabOrder among siblings, depth first; hosted forms keep their own).
//! Enter never leaves a memo and never moves off a button (it presses it).
struct KeyNavigation {
    bool enabled = false;            //!< off: the browser's own keys only
    KeyStroke next{kKeyEnter};       //!< to the next control
    KeyStroke prior{kKeyUp};         //!< to the previous one
    bool select_text = false;        //!< the text of the control reached is selected
    bool cycle = true;               //!< past the last control comes the first (and back)
    bool handle_tabs = false;        //!< Tab and Shift+Tab follow the tab order too
    bool operator==(const KeyNavigation&) const = default;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(KeyNavigation, enabled, next, prior, select_text, cycle, handle_tabs)

//! What closing a form does (chosen by OnClose handlers).
enum class CloseAction { None, Hide, Free };

class Form : public Component {
public:
    enum Prop {
        kCaption = Component::kPropCount, kBorderStyle, kPage, kCloseButton, kKeyNavigation, kClientSized, kPropCount
    };

    explicit Form(Session& session);
    ~Form() override;
    const char* Kind() const override { return "form"; }
    const PropertyTable& Properties() const override { return ClassProperties(); }
    static const PropertyTable& ClassProperties();

    const std::string& Caption() const { return m_caption; }
    void SetCaption(std::string caption);
    fw::web::BorderStyle BorderStyle() const { return m_border_style; }
    void SetBorderStyle(fw::web::BorderStyle style);
    //! Fills the browser page instead of floating as a window (the main form).
    bool Page() const { return m_page; }
    void SetPage(bool page);
    bool CloseButton() const { return m_close_button; }
    void SetCloseButton(bool shown);
    const fw::web::KeyNavigation& KeyNavigation() const { return m_key_navigation; }
    void SetKeyNavigation(fw::web::KeyNavigation nav);
    //! Width and Height are the client area's, as for a form designed to fill
    //! a tab: shown as a window, the form is as much larger as its caption
    //! and border, so its controls keep the room they were laid out in.
    bool ClientSized() const { return m_client_sized; }
    void SetClientSized(bool client);
    //! What Close does when no OnClose handler says otherwise.
    void SetFreeOnClose(bool free) { m_free_on_close = free; }

    int ModalResult() const { return m_modal_result; }
    //! A non-zero result on a modal form closes it.
    void SetModalResult(int result);
    bool Modal() const { return m_modal; }
    //! Shown and not closed since.
    bool Showing() const { return m_showing; }
    //! Grows with every showing of a form of the session: a window shown later lies above.
    uint64_t ShowOrder() const { return m_show_order; }

    void Show();
    //! Shows the form modally and waits; returns the modal result (mrCancel when closed otherwise).
    int ShowModal();
    //! Runs OnClose; unless it says None, hides the form (and frees it when asked).
    void Close();
    void Hide();
    //! Greys the form with a text while work goes on.
    void ShowMask(std::string text);
    void HideMask();

    Session& GetSession() const { return m_session; }

    Event<> OnCreate;
    Event<> OnShow;
    Event<CloseAction&> OnClose;
    //! Asked by whoever closes the form from outside (its own close button,
    //! the close button of the tab it sits in): false keeps it open. May
    //! wait on a dialog.
    Event<bool&> OnCloseQuery;

    //! Changes made on the form and not saved yet. Closing from outside
    //! asks through OnCloseQuery; while any shown form has some, the browser
    //! asks before the page is left.
    virtual bool HasUnsavedChanges() const { return false; }

    bool AcceptsEvent(std::string_view event) const override;
    void HandleClientEvent(std::string_view event, const Json& params) override;

protected:
    bool ReadyForClient() const override { return m_shown_once; }

private:
    Session& m_session;
    std::string m_caption;
    fw::web::BorderStyle m_border_style = fw::web::BorderStyle::Sizeable;
    bool m_page = false;
    bool m_close_button = true;
    fw::web::KeyNavigation m_key_navigation;
    bool m_client_sized = false;
    bool m_free_on_close = false;
    int m_modal_result = mrNone;
    bool m_modal = false;
    bool m_showing = false;
    bool m_shown_once = false;  //!< the browser knows the form
    uint64_t m_show_order = 0;
};

}  // namespace fw::web
