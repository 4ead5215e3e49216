#pragma once
// One browser tab's session: its forms and session objects, the component
// registry, the commands gathered for the running response, and the handler
// stacks of event handlers that wait on a dialog.
//
// Every event handler runs on a stack of its own. A blocking call (ShowModal,
// a message dialog, an input box) sends what was gathered so far as the
// response and suspends that stack without holding a thread; the handler
// resumes when its dialog closes, right after the handler that closed it,
// and what it does then goes into that same response.

#include <atomic>
#include <functional>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "framework/web/command_list.h"
#include "framework/web/json.h"

namespace fw::web {

class Application;
class Component;
class Form;

//! Modal results, with the values the forms compare against.
enum ModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7, mrClose = 8 };

//! Buttons of a message dialog (combinable).
enum MessageButtons : int {
    mbYes = 1, mbNo = 2, mbOk = 4, mbCancel = 8, mbAbort = 16, mbRetry = 32, mbIgnore = 64, mbClose = 128,
    mbYesNo = mbYes | mbNo, mbOkCancel = mbOk | mbCancel
};

//! Kinds of browser notification.
enum class NotifyKind { Success, Error, Info, Log };

//! Thrown into a waiting handler when its session ends, so its stack unwinds.
class SessionEnded : public std::exception {
public:
    const char* what() const noexcept override { return "session ended"; }
};

using QueryParams = std::map<std::string, std::string>;

class Session {
public:
    Session(Application& app, std::string id, std::string token, std::string browser_key, QueryParams query);
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session();

    //! The session whose event is running on this thread, or null.
    static Session* Current();

    const std::string& Id() const { return m_id; }
    const std::string& Token() const { return m_token; }
    const std::string& BrowserKey() const { return m_browser_key; }
    //! Query parameters of the entry URL that opened the session.
    const QueryParams& Query() const { return m_query; }
    std::string QueryParam(const std::string& name) const;
    Application& App() { return m_app; }

    // Forms and session objects.
    //! Creates a form owned by the session and runs its OnCreate.
    template <class F, class... A>
    F& CreateForm(A&&... args) {
        auto form = std::make_unique<F>(*this, std::forward<A>(args)...);
        F& ref = *form;
        AdoptForm(std::move(form));
        return ref;
    }
    //! The session's one instance of a form class, created on first use.
    template <class F>
    F& FormInstance() {
        auto it = m_form_instances.find(std::type_index(typeid(F)));
        if (it != m_form_instances.end()) return static_cast<F&>(*it->second);
        F& f = CreateForm<F>();
        m_form_instances[std::type_index(typeid(F))] = &f;
        return f;
    }
    //! Destroys a session-owned form once the running event is over.
    void ReleaseForm(Form& form);
    void SetMainForm(Form* form) { m_main_form = form; }
    Form* MainForm() const { return m_main_form; }
    //! The session's one object of a class (data modules and the like),
    //! constructed on first use with the session when it takes one.
    template <class T>
    T& Singleton() {
        auto it = m_singletons.find(std::type_index(typeid(T)));
        if (it != m_singletons.end()) return static_cast<Holder<T>&>(*it->second).value;
        std::unique_ptr<HolderBase> holder;
        if constexpr (std::is_constructible_v<T, Session&>)
            holder = std::make_unique<Holder<T>>(*this);
        else
            holder = std::make_unique<Holder<T>>();
        T& ref = static_cast<Holder<T>&>(*holder).value;
        m_singleton_order.push_back(std::type_index(typeid(T)));
        m_singletons.emplace(std::type_index(typeid(T)), std::move(holder));
        return ref;
    }
    //! A component of this session by number, or null.
    Component* FindById(uint32_t id) const;
    //! The first component, in creation order, for which `fn` returns true; null when none.
    Component* FindIf(const std::function<bool(Component&)>& fn) const;

    // Dialogs and other commands.
    //! A message box with one OK button; does not wait.
    void ShowMessage(std::string text, MessageIcon icon = MessageIcon::None, std::string title = "");
    //! A message dialog; waits and returns the modal result of the button pressed.
    int MessageDialog(std::string text, MessageIcon icon, int buttons, int default_button = 0, std::string title = "");
    //! A box with a caption, a label and a text area; waits. Empty when cancelled.
    std::optional<std::string> InputBox(std::string title, std::string label, std::string text = "", bool multiline = true);
    //! Shows a form modally; waits and returns its modal result (used by Form::ShowModal).
    int RunModal(Form& form);
    void Notify(std::string text, NotifyKind kind, int timeout_ms = 2500, bool click_to_close = false, bool wait_for_move = false);
    //! Greys the whole page with a text until HideMask (or the end of the next response).
    void ShowMask(std::string text);
    void HideMask();
    void OpenUrl(std::string url, std::string target = "_blank");
    void Download(std::string url, std::string file_name);
    //! Runs a named behaviour of the client runtime (never script text).
    void Behaviour(std::string name, uint32_t component_id = 0, Json args = Json::object());
    //! Ends the session after this response; the page shows this text.
    void Terminate(std::string text = "");
    bool Terminating() const { return m_terminating; }
    //! True once the page's first event has built the session's forms.
    bool Started() const { return m_started; }

    // Files.
    //! Folder for this session's files, made on first use; removed with the
    //! session. One that cannot be made is logged and throws
    //! std::runtime_error with `messages.session_folder_failed`.
    const std::filesystem::path& CacheFolder();
    //! URL under which the browser of this session fetches a file of the cache folder.
    std::string FileUrl(const std::string& file_name, bool download = false) const;

    // Used by components and the framework.
    //! Adds a command after rendering whatever is pending, keeping program order.
    void Queue(Json command);
    //! Commands gathered for the running response.
    CommandList& Out() { return m_out; }
    uint32_t Register(Component* c);
    void Forget(Component* c, bool remove_in_browser);
    void NoteDirty(Component* c);
    void QueueRemove(Component* c);
    //! Sends what changed since the last render.
    void RenderDirty();
    //! Marks a dialog (or modal form, by its id) closed with its answer.
    void CloseDialog(uint32_t id, Json answer);
    //! True inside an event handler's own stack.
    bool InHandler() const { return m_running != nullptr; }
    //! Why the user could not operate this component now: hidden or
    //! disabled up its parent chain, on a form not shown, beneath an open
    //! modal form or, when `dialogs_block`, beneath an open message box.
    //! Null when he could. `need_enabled` false lets a disabled control pass;
    //! `past_refusals` lets a click that abandons the edit past the messages
    //! refusing what was typed.
    const char* WhyInoperable(const Component& c, bool need_enabled = true, bool dialogs_block = true,
                              bool past_refusals = false) const;
    //! Numbers the showing of forms, so that a window shown later lies above.
    uint64_t NextShowOrder() { return ++m_show_order; }

    // The protocol.
    //! Handles one event post (its token already checked); throws ProtocolError.
    //! The post of the last answer sent again (its answer lost on the way)
    //! gets that answer again and runs nothing.
    Json HandlePost(const Json& body);
    //! Stores a file the page sends as post `seq` of its sequence, under a
    //! name of its own in the session's folder; returns the answer naming
    //! it. Sent again (its answer lost on the way), the same file gets that
    //! answer again and is not stored twice. Throws ProtocolError.
    std::string HandleUpload(int64_t seq, const std::string& name, const std::string& bytes);
    //! The text of the answer to the last post, as it was sent.
    const std::string& LastAnswer() const { return m_answer; }
    //! That text when `body` is the resend of the post it answered (the
    //! session ended since too); null otherwise. Runs nothing.
    const std::string* AnswerKeptFor(const Json& body) const;
    //! Runs code as an event handler would run (tests, timers); returns the response.
    Json RunAsEvent(std::function<void()> fn);
    //! Ends the session: waiting handlers unwind, forms go, the cache folder is removed.
    void End();
    bool Ended() const { return m_ended; }
    std::string TerminateText() const { return m_terminate_text; }
    std::chrono::steady_clock::time_point LastActivity() const { return m_last_activity.load(); }
    //! Numbers the user's action running now: each event post (a dialog's
    //! answer too), each RunAsEvent and the session's end is a new one.
    uint64_t Action() const { return m_action; }
    void Touch() { m_last_activity = std::chrono::steady_clock::now(); }

private:
    struct Task;
    struct HolderBase {
        virtual ~HolderBase() = default;
    };
    template <class T>
    struct Holder : HolderBase {
        template <class... A>
        explicit Holder(A&&... args) : value(std::forward<A>(args)...) {}
        T value;
    };

    void AdoptForm(std::unique_ptr<Form> form);
    //! Runs a function as an event handler on a stack of its own.
    void RunHandler(std::function<void()> fn);
    void Resume(Task& task);
    //! Resumes handlers whose dialogs closed, innermost first.
    void ResumeReady();
    //! Suspends the running handler until the dialog closes; returns its answer.
    Json WaitFor(uint32_t dialog_id);
    void ReportException(std::exception_ptr e);
    Json FinishResponse(int64_t seq);
    //! The answer kept for post `seq` when the page sends the last post
    //! again (`request` its fingerprint); null for a new post. Throws 409
    //! for an older number, or another request under the last one's.
    const std::string* Resent(int64_t seq, size_t request);
    //! Post `seq` goes ahead: no answer kept until it has one.
    void Begin(int64_t seq);
    void Keep(int64_t seq, size_t request, std::string answer);
    //! Tells the browser when the forms shown start or stop holding unsaved
    //! changes (it then asks before the page is left).
    void TellUnsavedChanges();
    void FreeReleasedForms();
    uint32_t NewDialogId() { return ++m_next_id; }
    bool DialogOpen(uint32_t id) const;
    void ForgetDialog(uint32_t id);
    //! Values the user could not have typed are dropped (and logged), and
    //! the page gets back what the server holds.
    void DropInoperableValues(std::vector<std::pair<Component*, Json>>& updates) const;
    //! A click that abandons the edit, or a close of a tab or window: what
    //! was typed into the data-bound controls of what is `left` (the
    //! button's form, the tab or window closed) is dropped unjudged (the
    //! page gets their fields' values back), and the messages refusing what
    //! was typed close unanswered. Other values (a choice, a tick) go in as
    //! usual.
    void AbandonEntries(const Component& left, std::vector<std::pair<Component*, Json>>& updates);

    Application& m_app;
    const std::string m_id;           //!< 128 random bits, hex
    const std::string m_token;        //!< carried by every event post
    const std::string m_browser_key;  //!< the cookie this session was opened with
    const QueryParams m_query;
    std::atomic<std::chrono::steady_clock::time_point> m_last_activity;

    uint32_t m_next_id = 0;                                    //!< components and dialogs share numbers
    std::unordered_map<uint32_t, Component*> m_components;     //!< by id
    std::vector<Component*> m_dirty;                           //!< to render, in order of first change
    std::vector<uint32_t> m_open_dialogs;                      //!< dialogs and modal forms the browser may answer, in opening order
    std::vector<uint32_t> m_refusals;                          //!< the open ones that refuse what was typed as a box was left
    uint64_t m_show_order = 0;
    std::vector<std::unique_ptr<Form>> m_forms;                //!< session-owned forms
    std::unordered_map<std::type_index, Form*> m_form_instances;
    std::vector<Form*> m_released;                             //!< freed after the running event
    std::unordered_map<std::type_index, std::unique_ptr<HolderBase>> m_singletons;
    std::vector<std::type_index> m_singleton_order;            //!< destroyed in reverse
    Form* m_main_form = nullptr;

    CommandList m_out;                                         //!< the running response
    std::vector<std::unique_ptr<Task>> m_waiting;              //!< suspended handlers, outermost first
    Task* m_running = nullptr;                                 //!< handler on its own stack now
    int64_t m_last_seq = 0;
    //! The answer to post m_answered_seq (empty: none kept), for a page
    //! that sends it again; one per session bounds what resends cost.
    int64_t m_answered_seq = 0;
    size_t m_answered_request = 0;  //!< what that post asked, hashed
    std::string m_answer;
    uint64_t m_action = 0;
    //! Events refused so far: the first is a warning, the rest debug lines
    //! (a stale page clicking on, or a forger trying, would fill the log).
    int m_refused = 0;
    std::atomic<bool> m_started{false};                        //!< read by the idle sweep too
    bool m_terminating = false;
    bool m_unsaved_told = false;                               //!< what the browser was last told
    std::string m_terminate_text;
    bool m_ending = false;
    bool m_ended = false;
    std::filesystem::path m_cache_folder;
};

}  // namespace fw::web
