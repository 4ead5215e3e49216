/*
 * Keeps a tree of controls and turns its changes into commands for the browser. Two structures
 * overlap: m_owned decides who destroys a component, while m_children decides where it is shown,
 * searched and rendered. Setters reach MarkDirty through Change, which sets a bit numbered by
 * property index and notes the component with the session. RenderCreate then sends a whole
 * subtree, RenderChanges just the marked properties. A value posted by the browser must pass
 * CheckClientValue before ApplyClientValue takes it.
 */
#include "framework/web/component.h"

#include <algorithm>
#include <cctype>
#include <sstream>

#include "framework/web/command_list.h"
#include "framework/web/components/form.h"
#include "framework/web/session.h"

namespace fw::web {

namespace {
bool SameName(std::string_view a, std::string_view b) {
    // The form of equal with both ends also compares lengths, so "Edit" does not match "Edit1".
    // The casts matter because tolower is undefined for negative char values.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}
}  // namespace

Component::Component() = default;

Component::~Component() {
    // Worked out before DetachFromParent clears m_parent. A child whose parent is dying asks for
    // no removal of its own, as its element goes with the parent's.
    const bool remove_in_browser = m_created && !(m_parent && m_parent->m_dying);
    m_dying = true;
    // Owned children first: they tell the session while this one still stands.
    while (!m_owned.empty()) {
        // Taken out of the vector before it is destroyed, so code run by the child's destructor
        // never meets a half-dead entry in m_owned.
        auto child = std::move(m_owned.back());
        m_owned.pop_back();
        child.reset();
    }
    // Children shown here but owned elsewhere (a hosted form) lose their parent.
    for (Component* c : std::vector<Component*>(m_children)) {
        c->m_parent = nullptr;
        c->ForgetClientState();
    }
    m_children.clear();
    DetachFromParent();
    if (m_session) m_session->Forget(this, remove_in_browser);
}

const PropertyTable& Component::ClassProperties() {
    // Entries stand in the order of the Prop enum, because a dirty bit is used as a table index:
    // SetLeft marks bit 5 and RenderChanges reads entry 5. Derived classes copy this table and
    // number on from kPropCount, 17 here. With 64 bits in m_dirty, a class and its bases can have
    // at most 64 properties together.
    static const PropertyTable table = [] {
        PropertyTable t;
        t.Add(kName, "Name", &Component::Name, &Component::SetName, kToClient, "");
        t.Add(kVisible, "Visible", &Component::Visible, &Component::SetVisible, kToClient, true);
        t.Add(kEnabled, "Enabled", &Component::Enabled, &Component::SetEnabled, kToClient, true);
        t.Add(kReadOnly, "ReadOnly", &Component::ReadOnly, &Component::SetReadOnly, kToClient, false);
        t.Add(kColor, "Color", &Component::Color, &Component::SetColor, kToClient, kDefaultColor);
        t.Add(kLeft, "Left", &Component::Left, &Component::SetLeft, kToClient, 0);
        t.Add(kTop, "Top", &Component::Top, &Component::SetTop, kToClient, 0);
        t.Add(kWidth, "Width", &Component::Width, &Component::SetWidth, kToClient, 0);
        t.Add(kHeight, "Height", &Component::Height, &Component::SetHeight, kToClient, 0);
        t.Add(kAlign, "Align", &Component::Align, &Component::SetAlign, kToClient, Align::None);
        t.Add(kAnchors, "Anchors", &Component::Anchors, &Component::SetAnchors, kToClient, akLeft | akTop);
        t.Add(kTabOrder, "TabOrder", &Component::TabOrder, &Component::SetTabOrder, kToClient, -1);
        t.Add(kTabStop, "TabStop", &Component::TabStop, &Component::SetTabStop, kToClient, true);
        t.Add(kCssClass, "CssClass", &Component::CssClass, &Component::SetCssClass, kToClient, "");
        t.Add(kHint, "Hint", &Component::Hint, &Component::SetHint, kToClient, "");
        t.Add(kTag, "Tag", &Component::Tag, &Component::SetTag, kServerOnly);
        t.AddReadOnly(kListen, "Listen", &Component::Listen, kToClient, Json::array());
        return t;
    }();
    return table;
}

void Component::SetName(std::string name) { Change(m_name, std::move(name), kName); }
void Component::SetVisible(bool visible) { Change(m_visible, visible, kVisible); }
void Component::SetEnabled(bool enabled) { Change(m_enabled, enabled, kEnabled); }
void Component::SetReadOnly(bool read_only) { Change(m_read_only, read_only, kReadOnly); }
void Component::SetColor(int rgb) { Change(m_color, rgb, kColor); }
void Component::SetLeft(int v) { Change(m_left, v, kLeft); }
void Component::SetTop(int v) { Change(m_top, v, kTop); }
void Component::SetWidth(int v) { Change(m_width, v, kWidth); }
void Component::SetHeight(int v) { Change(m_height, v, kHeight); }
void Component::SetBounds(int left, int top, int width, int height) {
    SetLeft(left);
    SetTop(top);
    SetWidth(width);
    SetHeight(height);
}
void Component::SetAlign(fw::web::Align align) { Change(m_align, align, kAlign); }
void Component::SetAnchors(int anchors) { Change(m_anchors, anchors, kAnchors); }
void Component::SetTabOrder(int v) { Change(m_tab_order, v, kTabOrder); }
void Component::SetTabStop(bool v) { Change(m_tab_stop, v, kTabStop); }
void Component::SetCssClass(std::string classes) { Change(m_css_class, std::move(classes), kCssClass); }
void Component::SetHint(std::string hint) { Change(m_hint, std::move(hint), kHint); }

bool Component::HasCssClass(std::string_view cls) const {
    std::istringstream in(m_css_class);
    std::string word;
    while (in >> word)
        if (word == cls) return true;
    return false;
}

void Component::AddCssClass(std::string_view cls) {
    if (cls.empty() || HasCssClass(cls)) return;
    SetCssClass(m_css_class.empty() ? std::string(cls) : m_css_class + " " + std::string(cls));
}

// Rebuilds the list word by word, which drops repeated entries and evens out the blanks: "a  b c
// b" without "b" becomes "a c".
void Component::RemoveCssClass(std::string_view cls) {
    std::istringstream in(m_css_class);
    std::string word, out;
    while (in >> word) {
        if (word == cls) continue;
        if (!out.empty()) out += ' ';
        out += word;
    }
    SetCssClass(std::move(out));
}

// Follows visual parents to the root and does not stop at a form, so a form hosted in a disabled
// panel counts as disabled too.
bool Component::EffectivelyEnabled() const {
    for (const Component* c = this; c; c = c->m_parent)
        if (!c->m_enabled) return false;
    return true;
}

bool Component::EffectivelyVisible() const {
    for (const Component* c = this; c; c = c->m_parent)
        if (!c->m_visible) return false;
    return true;
}

void Component::Adopt(std::unique_ptr<Component> child) {
    Component* raw = child.get();
    raw->m_owner = this;
    m_owned.push_back(std::move(child));
    raw->m_parent = this;
    m_children.push_back(raw);
    // Joined last, with the parent link in place. A child that already has children brings its
    // whole subtree into the session here.
    if (m_session) raw->JoinSession(m_session);
}

void Component::Destroy(Component* child) {
    auto it = std::find_if(m_owned.begin(), m_owned.end(), [&](const auto& p) { return p.get() == child; });
    if (it == m_owned.end()) return;
    // Leaves m_owned before it dies, for the same reason as in the destructor. A component not
    // owned here was ignored above, even if it is shown here.
    auto doomed = std::move(*it);
    m_owned.erase(it);
    doomed.reset();
}

void Component::Free() {
    if (m_owner) m_owner->Destroy(this);
}

void Component::DetachFromParent() {
    if (!m_parent) return;
    auto& siblings = m_parent->m_children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    m_parent = nullptr;
}

void Component::SetParent(Component* parent) {
    if (parent == m_parent) return;
    // The browser builds the element again under its new parent.
    if (m_created && m_session) m_session->QueueRemove(this);
    // Must follow QueueRemove, since it clears the m_created tested there. The children forget
    // their elements too, so the next create sends the subtree whole.
    ForgetClientState();
    DetachFromParent();
    m_parent = parent;
    if (parent) {
        parent->m_children.push_back(this);
        // A component already in a session keeps that session and its id when it moves.
        if (parent->m_session && !m_session) JoinSession(parent->m_session);
    }
    // The move sets no dirty bit, so the session has to be told of it directly.
    if (m_session) m_session->NoteDirty(this);
}

Form* Component::OwnerForm() {
    for (Component* c = this; c; c = c->m_parent)
        if (auto* f = dynamic_cast<Form*>(c)) return f;
    return nullptr;
}

// The component itself is tested first, then its children in order, so the first of several equal
// names wins. An empty name finds the first unnamed component.
Component* Component::FindComponent(std::string_view name) {
    if (SameName(m_name, name)) return this;
    for (Component* c : m_children) {
        // A hosted form is its own namespace.
        if (dynamic_cast<Form*>(c)) continue;
        if (Component* found = c->FindComponent(name)) return found;
    }
    return nullptr;
}

void Component::SetFocus() { Queue({{"op", "focus"}, {"id", m_id}}); }

void Component::Queue(Json command) {
    if (m_session) m_session->Queue(std::move(command));
}

Json Component::GetProperty(std::string_view name) const {
    const int i = Properties().IndexOf(name);
    if (i < 0) throw std::invalid_argument("no property " + std::string(name));
    return Properties().At(size_t(i)).get(*this);
}

void Component::SetProperty(std::string_view name, const Json& value) {
    const int i = Properties().IndexOf(name);
    // A read-only entry such as Listen has no setter and is refused like an unknown name.
    if (i < 0 || !Properties().At(size_t(i)).set) throw std::invalid_argument("no property " + std::string(name));
    Properties().At(size_t(i)).set(*this, value);
}

bool Component::AcceptsEvent(std::string_view) const { return false; }

void Component::HandleClientEvent(std::string_view, const Json&) {}

// Changes nothing itself: it throws at the first failed test, for an unknown name, a property the
// browser may not write, or a value of the wrong sort.
void Component::CheckClientValue(std::string_view prop, const Json& value) const {
    const int i = Properties().IndexOf(prop);
    if (i < 0) throw ProtocolError(400, "unknown property " + std::string(prop));
    const PropertyInfo& p = Properties().At(size_t(i));
    if (!(p.flags & kFromClient) || !p.set) throw ProtocolError(400, "property not writable: " + p.name);
    if (!p.accepts(value)) throw ProtocolError(400, "bad value for " + p.name);
}

void Component::ApplyClientValue(std::string_view prop, const Json& value) {
    // The index is used untested, so the name must have passed CheckClientValue before.
    const int i = Properties().IndexOf(prop);
    const PropertyInfo& p = Properties().At(size_t(i));
    // Remembered because the setter may set the same bit. A bit set before the post stays, so a
    // change already waiting still goes out. Otherwise typed "abc" that the setter turns into
    // "ABC" is sent back, while typed "ABC" is not.
    const bool was_dirty = m_dirty & (uint64_t{1} << i);
    p.set(*this, value);
    // The browser shows what the user typed; send it back only when the
    // setter made something else of it.
    if (!was_dirty && p.get(*this) == value) m_dirty &= ~(uint64_t{1} << i);
    ClientValueApplied(prop);
}

void Component::ClientValueApplied(std::string_view) {}

const char* Component::RefusesPart(std::string_view, const Json&) const { return nullptr; }

bool Component::TakesClientValue(std::string_view, const Json&) const { return true; }

void Component::MarkDirty(int prop) {
    m_dirty |= uint64_t{1} << prop;
    // Before a session is joined only the bit is kept; JoinSession notes the component later.
    if (m_session) m_session->NoteDirty(this);
}

void Component::CollectListen(std::vector<std::string>&) const {}

// Both render methods call this, so a handler connected since the last rendering reaches the
// browser without its own mark. The order of names counts in the comparison.
void Component::RefreshListen() {
    std::vector<std::string> now;
    CollectListen(now);
    if (now != m_listen) {
        m_listen = std::move(now);
        MarkDirty(kListen);
    }
}

void Component::RenderCreate(CommandList& out) {
    BeforeRender();
    RefreshListen();
    const PropertyTable& table = Properties();
    Json props = Json::object();
    for (size_t i = 0; i < table.Size(); ++i) {
        const PropertyInfo& p = table.At(i);
        if (!(p.flags & kToClient)) continue;
        Json v = p.get(*this);
        // Defaults are left out to keep the command small: Left 0 is omitted, Left 10 is sent. A
        // property with a null default is sent whatever its value.
        if (!p.default_value.is_null() && v == p.default_value) continue;
        props[p.name] = std::move(v);
    }
    out.Add({{"op", "create"},
             {"id", m_id},
             {"kind", Kind()},
             {"parent", m_parent ? m_parent->m_id : 0},
             {"props", std::move(props)}});
    m_created = true;
    // The create carried the current values, so nothing is left to send as a change.
    m_dirty = 0;
    // Children follow their parent's command, because their own creates name its id. One not
    // ready, such as a form not yet shown, is skipped with its subtree.
    for (Component* c : m_children)
        if (c->ReadyForClient()) c->RenderCreate(out);
}

void Component::RenderChanges(CommandList& out) {
    BeforeRender();
    RefreshListen();
    if (!m_dirty) return;
    const PropertyTable& table = Properties();
    Json props = Json::object();
    for (size_t i = 0; i < table.Size(); ++i) {
        // Unlike in RenderCreate, a value back at its default is sent as well, since the browser
        // may still show the older one.
        if (!(m_dirty & (uint64_t{1} << i))) continue;
        const PropertyInfo& p = table.At(i);
        if (p.flags & kToClient) props[p.name] = p.get(*this);
    }
    m_dirty = 0;
    // Bits of properties not meant for the browser were cleared without adding to props, so an
    // empty set is not sent.
    if (!props.empty()) out.Add({{"op", "set"}, {"id", m_id}, {"props", std::move(props)}});
}

void Component::ForgetClientState() {
    // Ends the walk at a component without a browser element; its children are not visited.
    if (!m_created) return;
    m_created = false;
    for (Component* c : m_children) c->ForgetClientState();
    if (m_session) m_session->NoteDirty(this);
}

void Component::JoinSession(Session* session) {
    // Joining happens once, which keeps the id stable. The children of a component that has
    // already joined are not walked again.
    if (m_session) return;
    m_session = session;
    m_id = session->Register(this);
    session->NoteDirty(this);
    for (Component* c : m_children) c->JoinSession(session);
}

}  // namespace fw::web
