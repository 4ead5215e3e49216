/*
 * Shows, hides and closes a form, telling the browser through queued operations. Show and
 * ShowModal mark the form as showing and run OnShow; ShowModal then waits in the session for a
 * result. Close lets OnClose choose the action, hides the form, ends a modal wait and only then
 * releases it. A close coming from the browser must first pass OnCloseQuery.
 */
#include "framework/web/components/form.h"

namespace fw::web {

Form::Form(Session& session) : m_session(session) {
    SetVisible(false);
    JoinSession(&session);
}

Form::~Form() = default;

const PropertyTable& Form::ClassProperties() {
    static const PropertyTable table = [] {
        PropertyTable t(Component::ClassProperties());
        t.Add(kCaption, "Caption", &Form::Caption, &Form::SetCaption, kToClient, "");
        t.Add(kBorderStyle, "BorderStyle", &Form::BorderStyle, &Form::SetBorderStyle, kToClient, BorderStyle::Sizeable);
        t.Add(kPage, "Page", &Form::Page, &Form::SetPage, kToClient, false);
        t.Add(kCloseButton, "CloseButton", &Form::CloseButton, &Form::SetCloseButton, kToClient, true);
        t.Add(kKeyNavigation, "KeyNavigation", &Form::KeyNavigation, &Form::SetKeyNavigation, kToClient,
              Json(fw::web::KeyNavigation{}));
        t.Add(kClientSized, "ClientSized", &Form::ClientSized, &Form::SetClientSized, kToClient, false);
        return t;
    }();
    return table;
}

void Form::SetCaption(std::string caption) { Change(m_caption, std::move(caption), kCaption); }
void Form::SetBorderStyle(fw::web::BorderStyle style) { Change(m_border_style, style, kBorderStyle); }
void Form::SetPage(bool page) { Change(m_page, page, kPage); }
void Form::SetCloseButton(bool shown) { Change(m_close_button, shown, kCloseButton); }
void Form::SetKeyNavigation(fw::web::KeyNavigation nav) { Change(m_key_navigation, std::move(nav), kKeyNavigation); }
void Form::SetClientSized(bool client) { Change(m_client_sized, client, kClientSized); }

void Form::SetModalResult(int result) {
    m_modal_result = result;
    // The result is stored before Close, which passes it on to the waiting dialog. On a form that
    // is not modal it is only remembered.
    if (result != mrNone && m_modal) Close();
}

void Form::Show() {
    m_shown_once = true;
    m_showing = true;
    m_show_order = m_session.NextShowOrder();
    SetVisible(true);
    // A form hosted in a parent is not opened as a window of its own.
    if (!Parent()) Queue({{"op", "showForm"}, {"id", Id()}, {"modal", false}});
    OnShow();
}

int Form::ShowModal() {
    // Cleared so that the result of an earlier showing is not returned again.
    m_modal_result = mrNone;
    // Set before OnShow, so a result given in that handler already closes the form.
    m_modal = true;
    m_shown_once = true;
    m_showing = true;
    m_show_order = m_session.NextShowOrder();
    SetVisible(true);
    Queue({{"op", "showForm"}, {"id", Id()}, {"modal", true}});
    OnShow();
    // OnShow may already have closed it.
    if (!m_modal) return m_modal_result == mrNone ? int(mrCancel) : m_modal_result;
    return m_session.RunModal(*this);
}

void Form::Close() {
    // Only a proposal: OnClose handlers receive it by reference and may replace it.
    CloseAction action = m_free_on_close ? CloseAction::Free : CloseAction::Hide;
    OnClose(action);
    if (action == CloseAction::None) {
        // Forgets the refused result; otherwise a later plain Close would return it instead of
        // mrCancel.
        if (m_modal) m_modal_result = mrNone;
        return;
    }
    Hide();
    if (m_modal) {
        // Cleared before the dialog ends, so a SetModalResult from here on does not call Close
        // again.
        m_modal = false;
        if (m_modal_result == mrNone) m_modal_result = mrCancel;
        m_session.CloseDialog(Id(), {{"result", m_modal_result}});
    }
    // Must stay last: no member may be used once the form is given up.
    if (action == CloseAction::Free) m_session.ReleaseForm(*this);
}

void Form::Hide() {
    // A repeated Hide sends nothing to the browser.
    if (!m_showing) return;
    m_showing = false;
    SetVisible(false);
    if (!Parent() && CreatedOnClient()) Queue({{"op", "closeForm"}, {"id", Id()}});
}

void Form::ShowMask(std::string text) { Queue({{"op", "mask"}, {"id", Id()}, {"show", true}, {"text", std::move(text)}}); }
void Form::HideMask() { Queue({{"op", "mask"}, {"id", Id()}, {"show", false}}); }

bool Form::AcceptsEvent(std::string_view event) const { return event == "close"; }

void Form::HandleClientEvent(std::string_view event, const Json&) {
    if (event != "close") return;
    bool allow = true;
    OnCloseQuery(allow);
    // OnCloseQuery may wait on a dialog, and the form may be closed meanwhile; testing m_showing
    // keeps OnClose from running twice. With no handler, allow stays true.
    if (allow && m_showing) Close();
}

}  // namespace fw::web
