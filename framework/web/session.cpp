#include "framework/web/session.h"

#include "framework/data/errors.h"

#include <boost/context/fiber.hpp>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <fstream>
#include <initializer_list>
#include <stdexcept>
#include <string_view>
#include <system_error>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

#include "framework/data/firebird/error_text.h"
#include "framework/web/application.h"
#include "framework/web/component.h"
#include "framework/web/components/button.h"
#include "framework/web/components/db_controls.h"
#include "framework/web/components/form.h"
#include "framework/web/components/media.h"
#include "framework/web/json_text.h"
#include "framework/web/random_id.h"

namespace ctx = boost::context;

namespace fw::web {

namespace {
// The session whose event runs on this thread. Handlers reach their session
// through class-less helpers (message boxes), as the forms expect. A handler
// stack may resume on another thread, so this is read through a function that
// is never inlined into the handler.
thread_local Session* t_current = nullptr;

//! What a post asks, hashed part by part: a resend under the same number
//! asks the same.
size_t Fingerprint(std::initializer_list<std::string_view> parts) {
    size_t h = parts.size();
    for (std::string_view p : parts) h ^= std::hash<std::string_view>{}(p) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h;
}

//! What an event's post asks (its event, component, parameters and values):
//! a resend asks the same.
size_t PostDigest(const Json& body) {
    const auto text = [](const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); };
    const auto event = body.find("event");
    const auto component = body.find("component");
    return Fingerprint({event != body.end() && event->is_string() ? event->get_ref<const std::string&>() : std::string_view(),
                        component != body.end() && component->is_number_integer()
                            ? std::to_string(component->get<int64_t>())
                            : std::string("0"),
                        text(body.value("params", Json::object())), text(body.value("values", Json::object()))});
}

// Set while an event that ends an entry runs (a box left, a grid cell
// done): a message it shows is a refusal of what was typed, and the page
// takes nothing else until the user has answered it. So the click that left
// the box (on "Salvar", say) lands on the open message and is dropped: one
// action, one answer.
thread_local bool t_judging_entry = false;

class EntryScope {
public:
    explicit EntryScope(bool judging) : m_previous(t_judging_entry) { t_judging_entry = judging; }
    ~EntryScope() { t_judging_entry = m_previous; }

private:
    bool m_previous;
};

//! `c` is `scope` or lies inside it.
bool Within(const Component& c, const Component& scope) {
    for (const Component* p = &c; p; p = p->Parent())
        if (p == &scope) return true;
    return false;
}

//! Events the browser posts as a box or cell is left with what was typed.
bool EndsEntry(const Component& c, std::string_view event) {
    const std::string_view kind = c.Kind();
    if (event == "exit") return true;
    if (event == "change") return kind == "edit" || kind == "memo" || kind == "number";
    return event == "edit" && kind == "grid";
}

class CurrentScope {
public:
    explicit CurrentScope(Session* s) : m_previous(t_current) { t_current = s; }
    ~CurrentScope() { t_current = m_previous; }

private:
    Session* m_previous;
};

// The address sanitizer must hear of every switch between a handler's stack
// and a thread's own, or it takes the handler's frames for a broken stack
// and reports them.
#if defined(__SANITIZE_ADDRESS__)
void LeavingStack(void** kept, const void* to_bottom, size_t to_size) {
    __sanitizer_start_switch_fiber(kept, to_bottom, to_size);
}
void ArrivedOnStack(void* kept, const void** from_bottom, size_t* from_size) {
    __sanitizer_finish_switch_fiber(kept, from_bottom, from_size);
}
#else
void LeavingStack(void**, const void*, size_t) {}
void ArrivedOnStack(void*, const void**, size_t*) {}
#endif

const char* IconName(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Warning: return "warning";
        case MessageIcon::Error: return "error";
        case MessageIcon::Information: return "info";
        case MessageIcon::Question: return "question";
        case MessageIcon::None: break;
    }
    return "none";
}

const char* NotifyName(NotifyKind kind) {
    switch (kind) {
        case NotifyKind::Success: return "success";
        case NotifyKind::Error: return "error";
        case NotifyKind::Info: return "info";
        case NotifyKind::Log: break;
    }
    return "log";
}
}  // namespace

struct Session::Task {
    ctx::fiber fiber;           //!< the handler's stack while it is not running
    ctx::fiber caller;          //!< where a suspension goes back to
    ctx::stack_context stack;   //!< the handler's stack
    const void* caller_bottom = nullptr;  //!< the stack that resumed it last (for the sanitizer)
    size_t caller_size = 0;
    void* kept = nullptr;       //!< the sanitizer's record of the handler's stack while away
    uint32_t waiting_for = 0;   //!< dialog id
    bool ready = false;         //!< its dialog closed
    Json answer;
};

Session::Session(Application& app, std::string id, std::string token, std::string browser_key, QueryParams query)
    : m_app(app),
      m_id(std::move(id)),
      m_token(std::move(token)),
      m_browser_key(std::move(browser_key)),
      m_query(std::move(query)),
      m_last_activity(std::chrono::steady_clock::now()) {}

Session::~Session() { End(); }

[[gnu::noinline]] Session* Session::Current() { return t_current; }

std::string Session::QueryParam(const std::string& name) const {
    auto it = m_query.find(name);
    return it == m_query.end() ? std::string() : it->second;
}

void Session::AdoptForm(std::unique_ptr<Form> form) {
    Form* raw = form.get();
    m_forms.push_back(std::move(form));
    raw->OnCreate();
}

void Session::ReleaseForm(Form& form) {
    if (std::find(m_released.begin(), m_released.end(), &form) == m_released.end()) m_released.push_back(&form);
}

void Session::FreeReleasedForms() {
    while (!m_released.empty()) {
        Form* f = m_released.back();
        m_released.pop_back();
        for (auto it = m_form_instances.begin(); it != m_form_instances.end(); ++it)
            if (it->second == f) {
                m_form_instances.erase(it);
                break;
            }
        if (m_main_form == f) m_main_form = nullptr;
        auto it = std::find_if(m_forms.begin(), m_forms.end(), [&](const auto& p) { return p.get() == f; });
        if (it != m_forms.end()) {
            auto doomed = std::move(*it);
            m_forms.erase(it);
        }
    }
}

Component* Session::FindById(uint32_t id) const {
    auto it = m_components.find(id);
    return it == m_components.end() ? nullptr : it->second;
}

Component* Session::FindIf(const std::function<bool(Component&)>& fn) const {
    std::vector<uint32_t> ids;
    ids.reserve(m_components.size());
    for (const auto& entry : m_components) ids.push_back(entry.first);
    std::sort(ids.begin(), ids.end());
    for (uint32_t id : ids) {
        auto it = m_components.find(id);  // fn may destroy components
        if (it != m_components.end() && it->second && fn(*it->second)) return it->second;
    }
    return nullptr;
}

uint32_t Session::Register(Component* c) {
    const uint32_t id = ++m_next_id;
    m_components[id] = c;
    return id;
}

void Session::Forget(Component* c, bool remove_in_browser) {
    m_components.erase(c->Id());
    ForgetDialog(c->Id());
    auto it = std::find(m_dirty.begin(), m_dirty.end(), c);
    if (it != m_dirty.end()) *it = nullptr;
    std::erase_if(m_released, [c](Form* f) { return static_cast<Component*>(f) == c; });
    if (m_main_form && static_cast<Component*>(m_main_form) == c) m_main_form = nullptr;
    if (remove_in_browser && !m_ending) QueueRemove(c);
}

void Session::QueueRemove(Component* c) { m_out.Add({{"op", "remove"}, {"id", c->Id()}}); }

void Session::NoteDirty(Component* c) {
    if (m_ending) return;
    if (std::find(m_dirty.begin(), m_dirty.end(), c) == m_dirty.end()) m_dirty.push_back(c);
}

void Session::RenderDirty() {
    // Rendering can mark more components (listen lists); go until quiet.
    for (size_t round = 0; round < 4 && !m_dirty.empty(); ++round) {
        std::vector<Component*> pending;
        pending.swap(m_dirty);
        for (Component* c : pending) {
            if (!c) continue;
            if (c->CreatedOnClient()) {
                c->RenderChanges(m_out);
                continue;
            }
            // Created with its parent's subtree, or once its form is shown.
            if (c->m_parent && !c->m_parent->CreatedOnClient()) continue;
            if (!c->m_parent && !dynamic_cast<Form*>(c)) continue;
            if (!c->ReadyForClient()) continue;
            c->RenderCreate(m_out);
        }
    }
}

void Session::Queue(Json command) {
    RenderDirty();
    m_out.Add(std::move(command));
}

void Session::ShowMessage(std::string text, MessageIcon icon, std::string title) {
    // A refusal of an entry is answered before anything else runs.
    uint32_t id = 0;
    if (t_judging_entry && m_running) {
        id = NewDialogId();
        m_open_dialogs.push_back(id);
        m_refusals.push_back(id);
    }
    Queue({{"op", "message"}, {"id", id}, {"text", std::move(text)}, {"icon", IconName(icon)}, {"title", std::move(title)},
           {"buttons", Json::array({"ok"})}});
}

int Session::MessageDialog(std::string text, MessageIcon icon, int buttons, int default_button, std::string title) {
    static const std::pair<int, const char*> kButtons[] = {{mbYes, "yes"},     {mbNo, "no"},       {mbOk, "ok"},
                                                           {mbCancel, "cancel"}, {mbAbort, "abort"}, {mbRetry, "retry"},
                                                           {mbIgnore, "ignore"}, {mbClose, "close"}};
    Json names = Json::array();
    for (const auto& [bit, name] : kButtons)
        if (buttons & bit) names.push_back(name);
    if (names.empty()) names.push_back("ok");
    const uint32_t id = NewDialogId();
    m_open_dialogs.push_back(id);
    Queue({{"op", "message"}, {"id", id}, {"text", std::move(text)}, {"icon", IconName(icon)}, {"title", std::move(title)},
           {"buttons", names}, {"default", default_button}});
    Json answer = WaitFor(id);
    return answer.value("result", int(mrCancel));
}

std::optional<std::string> Session::InputBox(std::string title, std::string label, std::string text, bool multiline) {
    const uint32_t id = NewDialogId();
    m_open_dialogs.push_back(id);
    Queue({{"op", "input"}, {"id", id}, {"title", std::move(title)}, {"label", std::move(label)}, {"text", std::move(text)},
           {"multiline", multiline}});
    Json answer = WaitFor(id);
    if (answer.value("result", int(mrCancel)) != mrOk) return std::nullopt;
    return answer.value("text", std::string());
}

int Session::RunModal(Form& form) {
    m_open_dialogs.push_back(form.Id());
    Json answer = WaitFor(form.Id());
    return answer.value("result", int(mrCancel));
}

void Session::Notify(std::string text, NotifyKind kind, int timeout_ms, bool click_to_close, bool wait_for_move) {
    Queue({{"op", "notify"}, {"text", std::move(text)}, {"kind", NotifyName(kind)}, {"timeout", timeout_ms},
           {"clickToClose", click_to_close}, {"waitForMove", wait_for_move}});
}

void Session::ShowMask(std::string text) { Queue({{"op", "mask"}, {"show", true}, {"text", std::move(text)}}); }
void Session::HideMask() { Queue({{"op", "mask"}, {"show", false}}); }
void Session::OpenUrl(std::string url, std::string target) {
    Queue({{"op", "openUrl"}, {"url", std::move(url)}, {"target", std::move(target)}});
}
void Session::Download(std::string url, std::string file_name) {
    Queue({{"op", "download"}, {"url", std::move(url)}, {"fileName", std::move(file_name)}});
}
void Session::Behaviour(std::string name, uint32_t component_id, Json args) {
    Queue({{"op", "call"}, {"name", std::move(name)}, {"id", component_id}, {"args", std::move(args)}});
}

void Session::Terminate(std::string text) {
    m_terminating = true;
    m_terminate_text = text.empty() ? m_app.Messages().terminated : std::move(text);
}

const std::filesystem::path& Session::CacheFolder() {
    if (m_cache_folder.empty()) {
        const std::filesystem::path folder = m_app.SessionRoot() / m_id;
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (ec) {
            // The operator mends it from the log; the user is not shown the server's paths.
            spdlog::error("pasta da sessão {} não pôde ser criada: {}", folder.string(), ec.message());
            throw std::runtime_error(m_app.Messages().session_folder_failed);
        }
        m_cache_folder = folder;
    }
    return m_cache_folder;
}

std::string Session::FileUrl(const std::string& file_name, bool download) const {
    return "/_file/" + m_id + "/" + UrlEncode(file_name) + (download ? "?download=1" : "");
}

void Session::CloseDialog(uint32_t id, Json answer) {
    ForgetDialog(id);
    for (auto& t : m_waiting)
        if (t->waiting_for == id && !t->ready) {
            t->ready = true;
            t->answer = std::move(answer);
            return;
        }
}

void Session::RunHandler(std::function<void()> fn) {
    auto task = std::make_unique<Task>();
    Task* t = task.get();
    t->stack = m_app.Stacks().Allocate();
    t->fiber = ctx::fiber(std::allocator_arg, ctx::preallocated(t->stack.sp, t->stack.size, t->stack),
                          PooledStack{&m_app.Stacks()},
                          [this, t, fn = std::move(fn)](ctx::fiber&& caller) mutable {
                              ArrivedOnStack(nullptr, &t->caller_bottom, &t->caller_size);
                              t->caller = std::move(caller);
                              try {
                                  fn();
                              } catch (const ctx::detail::forced_unwind&) {
                                  throw;
                              } catch (const SessionEnded&) {
                              } catch (...) {
                                  ReportException(std::current_exception());
                              }
                              fn = nullptr;  // the handler's captures die on its own stack
                              LeavingStack(nullptr, t->caller_bottom, t->caller_size);
                              return std::move(t->caller);
                          });
    Resume(*t);
    if (t->fiber) m_waiting.push_back(std::move(task));
    ResumeReady();
}

void Session::Resume(Task& task) {
    Task* previous = m_running;
    m_running = &task;
    void* kept = nullptr;
    LeavingStack(&kept, static_cast<char*>(task.stack.sp) - task.stack.size, task.stack.size);
    task.fiber = std::move(task.fiber).resume();
    ArrivedOnStack(kept, nullptr, nullptr);
    m_running = previous;
}

void Session::ResumeReady() {
    for (;;) {
        auto it = std::find_if(m_waiting.rbegin(), m_waiting.rend(), [](const auto& t) { return t->ready; });
        if (it == m_waiting.rend()) return;
        Task& t = **it;
        t.ready = false;
        Resume(t);
        if (!t.fiber) m_waiting.erase(std::next(it).base());
    }
}

Json Session::WaitFor(uint32_t dialog_id) {
    if (m_ending) throw SessionEnded();
    Task* t = m_running;
    if (!t) {
        ForgetDialog(dialog_id);
        throw std::logic_error("a blocking dialog can only be shown from an event handler");
    }
    t->waiting_for = dialog_id;
    StackPool::ReleaseBelow(t->stack, __builtin_frame_address(0));
    LeavingStack(&t->kept, t->caller_bottom, t->caller_size);
    t->caller = std::move(t->caller).resume();
    // Back, maybe on another thread.
    ArrivedOnStack(t->kept, &t->caller_bottom, &t->caller_size);
    t->waiting_for = 0;
    if (m_ending) throw SessionEnded();
    return std::move(t->answer);
}

void Session::ReportException(std::exception_ptr e) {
    try {
        if (m_app.OnException) {
            m_app.OnException(*this, e);
            return;
        }
        std::rethrow_exception(e);
    } catch (const SessionEnded&) {
    } catch (const fw::data::AbortError&) {
        // A silent stop: whoever aborted has said why, or means to say nothing.
    } catch (const std::exception& ex) {
        ShowMessage(ex.what(), MessageIcon::Error);
    } catch (...) {
        ShowMessage("Erro desconhecido", MessageIcon::Error);
    }
}

const std::string* Session::AnswerKeptFor(const Json& body) const {
    if (m_answer.empty() || !body.is_object()) return nullptr;
    const auto seq = body.find("seq");
    if (seq == body.end() || !seq->is_number_integer() || seq->get<int64_t>() != m_answered_seq) return nullptr;
    if (PostDigest(body) != m_answered_request) return nullptr;
    spdlog::info("sessão {}: evento {} reenviado, respondido com a resposta já dada", m_id.substr(0, 8), m_answered_seq);
    return &m_answer;
}

Json Session::HandlePost(const Json& body) {
    if (m_ended) throw ProtocolError(410, "session ended");
    if (!body.is_object()) throw ProtocolError(400, "not an object");
    const auto seq_it = body.find("seq");
    if (seq_it == body.end() || !seq_it->is_number_integer()) throw ProtocolError(400, "seq missing");
    const int64_t seq = seq_it->get<int64_t>();
    const auto ev_it = body.find("event");
    if (ev_it == body.end() || !ev_it->is_string()) throw ProtocolError(400, "event missing");
    const std::string event = ev_it->get<std::string>();
    uint32_t target = 0;
    if (auto it = body.find("component"); it != body.end()) {
        if (!it->is_number_integer() || it->get<int64_t>() < 0 || it->get<int64_t>() > int64_t(UINT32_MAX))
            throw ProtocolError(400, "bad component");
        target = uint32_t(it->get<int64_t>());
    }
    Json params = body.value("params", Json::object());
    if (!params.is_object()) throw ProtocolError(400, "bad params");
    const Json values = body.value("values", Json::object());
    if (!values.is_object()) throw ProtocolError(400, "bad values");

    // The last post again: its answer was lost on the way and the page
    // resends it. It gets the answer it had; nothing runs twice.
    const size_t request = PostDigest(body);
    if (const std::string* kept = Resent(seq, request)) return Json::parse(*kept);

    // Check everything before changing anything.
    Component* component = nullptr;
    bool abandons = false;  // a click on "Cancelar", or a close
    if (event == "start") {
        if (m_started) throw ProtocolError(409, "already started");
    } else if (event == "dialog") {
        if (!DialogOpen(target)) throw ProtocolError(404, "no such dialog");
        if (auto* f = dynamic_cast<Form*>(FindById(target))) component = f;
    } else {
        component = FindById(target);
        if (!component) throw ProtocolError(404, "no such component");
        if (!component->AcceptsEvent(event)) throw ProtocolError(400, "unknown event " + event);
        const auto* button = dynamic_cast<const Button*>(component);
        // A tab's or window's close is a way out like "Cancelar".
        abandons = event == "close" || (event == "click" && button && button->Abandons());
        // What the page hides or greys out is not there for the user: an
        // event for it is forged or stale, and runs nothing.
        const char* why = WhyInoperable(*component, event != "close", true, abandons);
        if (!why) why = component->RefusesPart(event, params);
        if (why) {
            spdlog::log(m_refused++ ? spdlog::level::debug : spdlog::level::warn,
                        "sessão {}: evento {} recusado em {} '{}' #{}: {}", m_id.substr(0, 8), event, component->Kind(),
                        component->Name(), target, why);
            throw ProtocolError(422, std::string("not operable: ") + why);
        }
    }
    std::vector<std::pair<Component*, Json>> updates;
    for (const auto& [key, props] : values.items()) {
        uint32_t id = 0;
        try {
            size_t used = 0;
            id = uint32_t(std::stoul(key, &used));
            if (used != key.size()) throw std::invalid_argument(key);
        } catch (const std::exception&) {
            throw ProtocolError(400, "bad component number");
        }
        Component* c = FindById(id);
        if (!c) throw ProtocolError(404, "no such component");
        if (!props.is_object()) throw ProtocolError(400, "bad values");
        for (const auto& [prop, value] : props.items()) c->CheckClientValue(prop, value);
        updates.emplace_back(c, props);
    }
    DropInoperableValues(updates);

    Begin(seq);
    if (abandons) AbandonEntries(event == "close" ? *component : *component->OwnerForm(), updates);
    ++m_action;
    Touch();
    CurrentScope scope(this);
    // Values go in on the handler's stack: a field that refuses a value may
    // show a message, and then the event does not run.
    auto apply = [this, updates]() {
        try {
            for (auto& [c, props] : updates)
                for (const auto& [prop, value] : props.items()) c->ApplyClientValue(prop, value);
            return true;
        } catch (const SessionEnded&) {
            throw;
        } catch (...) {
            ReportException(std::current_exception());
            return false;
        }
    };

    if (event == "start") {
        m_started = true;
        RunHandler([this, apply] {
            if (apply() && m_app.Entry()) m_app.Entry()(*this);
        });
    } else if (event == "dialog") {
        if (!updates.empty()) RunHandler([apply] { apply(); });
        if (auto* form = dynamic_cast<Form*>(component)) {
            // The window's own close button on a modal form.
            RunHandler([form] { form->Close(); });
        } else {
            CloseDialog(target, params);
            ResumeReady();
        }
    } else {
        EntryScope entry(EndsEntry(*component, event));
        RunHandler([apply, component, event, params] {
            if (apply()) component->HandleClientEvent(event, params);
        });
    }

    Json out = FinishResponse(seq);
    Keep(seq, request, JsonText(out));
    return out;
}

std::string Session::HandleUpload(int64_t seq, const std::string& name, const std::string& bytes) {
    if (m_ended) throw ProtocolError(410, "session ended");
    const size_t request = Fingerprint({"upload", name, bytes});
    if (const std::string* kept = Resent(seq, request)) return *kept;
    // The name the browser gave, reduced once to a safe base name
    // ("../../x.jpg" is "x.jpg"; "contrato..assinado.pdf" stays as it is).
    const std::string handle = "upload-" + RandomId().substr(0, 12) + "-" + SafeBaseName(name);
    std::ofstream out(CacheFolder() / handle, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    out.close();
    if (!out) throw ProtocolError(500, "not stored");
    Begin(seq);
    Touch();
    Keep(seq, request, Json{{"file", handle}}.dump());
    return m_answer;
}

const std::string* Session::Resent(int64_t seq, size_t request) {
    if (seq == m_answered_seq && !m_answer.empty()) {
        // Another post under that number is not a resend.
        if (request != m_answered_request) throw ProtocolError(409, "sequence number already used");
        spdlog::info("sessão {}: pedido {} reenviado, respondido com a resposta já dada", m_id.substr(0, 8), seq);
        Touch();
        return &m_answer;
    }
    // An older post, or one whose answer is not kept, runs nothing.
    if (seq <= m_last_seq) throw ProtocolError(409, "stale sequence number");
    return nullptr;
}

void Session::Begin(int64_t seq) {
    m_last_seq = seq;
    m_answered_seq = 0;
    m_answer.clear();
}

void Session::Keep(int64_t seq, size_t request, std::string answer) {
    m_answer = std::move(answer);
    m_answered_seq = seq;
    m_answered_request = request;
}

bool Session::DialogOpen(uint32_t id) const {
    return std::find(m_open_dialogs.begin(), m_open_dialogs.end(), id) != m_open_dialogs.end();
}

void Session::ForgetDialog(uint32_t id) {
    std::erase(m_open_dialogs, id);
    std::erase(m_refusals, id);
}

void Session::AbandonEntries(const Component& left, std::vector<std::pair<Component*, Json>>& updates) {
    std::erase_if(updates, [&left](auto& update) {
        auto& [c, props] = update;
        // Written into a field, a value is judged there (a code looked up).
        if (!Within(*c, left) || !dynamic_cast<const DataBound*>(c)) return false;
        for (const auto& [prop, value] : props.items())
            if (const int i = c->Properties().IndexOf(prop); i >= 0) c->MarkDirty(i);
        return true;
    });
    for (const uint32_t id : std::vector<uint32_t>(m_refusals)) {
        ForgetDialog(id);
        Queue({{"op", "closeMessage"}, {"id", id}});
    }
}

const char* Session::WhyInoperable(const Component& target, bool need_enabled, bool dialogs_block,
                                   bool past_refusals) const {
    const Component* root = &target;
    for (const Component* c = &target; c; c = c->Parent()) {
        if (!c->Visible()) return "oculto";
        if (need_enabled && !c->Enabled()) return "desabilitado";
        if (c != &target && !c->ShowsChildren()) return "numa página não mostrada";
        if (auto* f = dynamic_cast<const Form*>(c); f && !f->Showing()) return "janela não mostrada";
        root = c;
    }
    const auto* window = dynamic_cast<const Form*>(root);
    if (!window) return "fora de uma janela";
    // The topmost open dialog takes every event; only its own answers and,
    // for a modal form, its own controls get past it.
    for (auto it = m_open_dialogs.rbegin(); it != m_open_dialogs.rend(); ++it) {
        const auto* modal = dynamic_cast<const Form*>(FindById(*it));
        if (!modal) {
            const bool refusal = std::find(m_refusals.begin(), m_refusals.end(), *it) != m_refusals.end();
            if (dialogs_block && !(past_refusals && refusal)) return "sob uma caixa de mensagem";
            continue;
        }
        if (window == modal || window->ShowOrder() > modal->ShowOrder()) return nullptr;
        return "sob uma janela modal";
    }
    return nullptr;
}

void Session::DropInoperableValues(std::vector<std::pair<Component*, Json>>& updates) const {
    // A value refused goes back to the page as the server holds it.
    auto put_back = [](Component& c, const std::string& prop) {
        if (const int i = c.Properties().IndexOf(prop); i >= 0) c.MarkDirty(i);
    };
    std::erase_if(updates, [this, &put_back](auto& update) {
        auto& [c, props] = update;
        // A box that opened after the user typed does not lose his text.
        const char* why = WhyInoperable(*c, true, false);
        if (!why && !c->TakesClientValues()) why = "somente leitura";
        if (!why) {
            for (auto it = props.begin(); it != props.end();) {
                if (c->TakesClientValue(it.key(), it.value())) {
                    ++it;
                    continue;
                }
                spdlog::debug("sessão {}: {} ignorado em {} '{}' #{}: não é uma opção mostrada", m_id.substr(0, 8), it.key(),
                             c->Kind(), c->Name(), c->Id());
                put_back(*c, it.key());
                it = props.erase(it);
            }
            return props.empty();
        }
        spdlog::debug("sessão {}: valores ignorados em {} '{}' #{}: {}", m_id.substr(0, 8), c->Kind(), c->Name(), c->Id(),
                     why);
        for (const auto& [prop, value] : props.items()) put_back(*c, prop);
        return true;
    });
}

Json Session::FinishResponse(int64_t seq) {
    RenderDirty();
    FreeReleasedForms();
    RenderDirty();
    TellUnsavedChanges();
    Json out = {{"seq", seq}, {"commands", m_out.Take()}};
    if (m_terminating) out["commands"].push_back({{"op", "terminate"}, {"text", m_terminate_text}});
    return out;
}

void Session::TellUnsavedChanges() {
    const bool unsaved = std::any_of(m_forms.begin(), m_forms.end(),
                                     [](const auto& f) { return f->Showing() && f->HasUnsavedChanges(); });
    if (unsaved == m_unsaved_told) return;
    m_unsaved_told = unsaved;
    m_out.Add({{"op", "unsaved"}, {"on", unsaved}});
}

Json Session::RunAsEvent(std::function<void()> fn) {
    if (m_ended) throw ProtocolError(410, "session ended");
    ++m_action;
    CurrentScope scope(this);
    m_started = true;
    RunHandler(std::move(fn));
    return FinishResponse(m_last_seq);
}

void Session::End() {
    if (m_ended) return;
    ++m_action;
    CurrentScope scope(this);
    if (m_app.OnSessionEnd && m_started) {
        try {
            m_app.OnSessionEnd(*this);
        } catch (const std::exception& e) {
            spdlog::warn("sessão {}: fim da sessão: {}", m_id.substr(0, 8), fw::data::fb::ErrorText(e));
        }
    }
    m_ending = true;
    // Waiting handlers get SessionEnded from their blocking call and unwind;
    // a handler that swallowed it and waits again is unwound by force.
    while (!m_waiting.empty()) {
        auto task = std::move(m_waiting.back());
        m_waiting.pop_back();
        Resume(*task);
        task.reset();
    }
    m_released.clear();
    m_form_instances.clear();
    m_main_form = nullptr;
    while (!m_forms.empty()) m_forms.pop_back();
    for (auto it = m_singleton_order.rbegin(); it != m_singleton_order.rend(); ++it) m_singletons.erase(*it);
    m_singleton_order.clear();
    m_out.Clear();
    m_ended = true;
    if (!m_cache_folder.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(m_cache_folder, ec);
        if (ec) spdlog::warn("pasta da sessão {} não removida: {}", m_cache_folder.string(), ec.message());
    }
}

}  // namespace fw::web
