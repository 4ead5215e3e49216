#pragma once
// Base of every control. A component reads as a property sheet: getters and
// setters, defaults on the members. Setters mark a dirty bit; the session
// sends the changed properties to the browser after the running event, or
// every property when the component first appears there.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/web/event.h"
#include "framework/web/json.h"
#include "framework/web/property_table.h"

namespace fw::web {

class CommandList;
class Form;
class Session;

enum class Align { None, Top, Bottom, Left, Right, Client };
NLOHMANN_JSON_SERIALIZE_ENUM(Align, {{Align::None, "none"},
                                     {Align::Top, "top"},
                                     {Align::Bottom, "bottom"},
                                     {Align::Left, "left"},
                                     {Align::Right, "right"},
                                     {Align::Client, "client"}})

//! Sides a component keeps its distance to when its parent is resized (combinable).
enum Anchors : int { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };

//! Colour as 0xRRGGBB; kDefaultColor leaves the style sheet's colour.
constexpr int kDefaultColor = -1;

//! A post the server refuses: the HTTP status says why, nothing was changed.
class ProtocolError : public std::runtime_error {
public:
    ProtocolError(int status, const std::string& what) : std::runtime_error(what), m_status(status) {}
    int Status() const { return m_status; }

private:
    int m_status;  //!< 4xx
};

class Component : public Trackable {
public:
    enum Prop {
        kName, kVisible, kEnabled, kReadOnly, kColor, kLeft, kTop, kWidth, kHeight, kAlign, kAnchors,
        kTabOrder, kTabStop, kCssClass, kHint, kTag, kListen,
        kPropCount
    };

    Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    //! Name of the browser renderer ("button", "edit", ...).
    virtual const char* Kind() const = 0;
    //! Session-wide number the browser knows the component by (0 until it joins a session).
    uint32_t Id() const { return m_id; }

    const std::string& Name() const { return m_name; }
    void SetName(std::string name);
    //! A number for the form's own use; never sent.
    int Tag() const { return m_tag; }
    void SetTag(int tag) { m_tag = tag; }
    bool Visible() const { return m_visible; }
    virtual void SetVisible(bool visible);
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    bool ReadOnly() const { return m_read_only; }
    void SetReadOnly(bool read_only);
    int Color() const { return m_color; }
    void SetColor(int rgb);
    int Left() const { return m_left; }
    void SetLeft(int v);
    int Top() const { return m_top; }
    void SetTop(int v);
    int Width() const { return m_width; }
    void SetWidth(int v);
    int Height() const { return m_height; }
    void SetHeight(int v);
    void SetBounds(int left, int top, int width, int height);
    fw::web::Align Align() const { return m_align; }
    void SetAlign(fw::web::Align align);
    int Anchors() const { return m_anchors; }
    void SetAnchors(int anchors);
    //! Position among the siblings for keyboard order and button bars; -1: where it was added.
    int TabOrder() const { return m_tab_order; }
    void SetTabOrder(int v);
    bool TabStop() const { return m_tab_stop; }
    void SetTabStop(bool v);
    //! Style-sheet classes, blank separated.
    const std::string& CssClass() const { return m_css_class; }
    void SetCssClass(std::string classes);
    void AddCssClass(std::string_view cls);
    void RemoveCssClass(std::string_view cls);
    bool HasCssClass(std::string_view cls) const;
    const std::string& Hint() const { return m_hint; }
    void SetHint(std::string hint);
    //! Client events this component wants posted (derived from connected events).
    const std::vector<std::string>& Listen() const { return m_listen; }

    //! Visible and enabled up to its form.
    bool EffectivelyEnabled() const;
    bool EffectivelyVisible() const;

    //! Creates a child owned by this component; returns an observer.
    template <class T, class... A>
    T* Add(A&&... args) {
        auto child = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = child.get();
        Adopt(std::move(child));
        return raw;
    }
    //! Destroys a child this component owns (its browser element goes too).
    void Destroy(Component* child);
    //! Destroys this component through its owner; nothing of it may be used afterwards.
    void Free();

    //! Visual parent. Ownership does not change: a form hosted in a panel of
    //! another form stays owned by the session.
    Component* Parent() const { return m_parent; }
    void SetParent(Component* parent);
    const std::vector<Component*>& Children() const { return m_children; }
    //! The nearest form up the visual tree (itself for a form).
    Form* OwnerForm();
    Session* GetSession() const { return m_session; }

    //! Depth-first search of the visual subtree by name (case-insensitive).
    Component* FindComponent(std::string_view name);
    template <class T>
    T* Find(std::string_view name) { return dynamic_cast<T*>(FindComponent(name)); }

    //! Moves the browser's focus here after the running event.
    void SetFocus();

    //! Properties of this component's class, base class first.
    virtual const PropertyTable& Properties() const { return ClassProperties(); }
    static const PropertyTable& ClassProperties();
    //! Property by name (layouts, tests); setting never fires change events.
    Json GetProperty(std::string_view name) const;
    void SetProperty(std::string_view name, const Json& value);

    // Used by the session.
    //! True when the browser posts this event to this kind of component.
    virtual bool AcceptsEvent(std::string_view event) const;
    //! Runs the handlers of a posted event (on the session's handler stack).
    virtual void HandleClientEvent(std::string_view event, const Json& params);
    //! Checks a posted value; the error says what is wrong.
    void CheckClientValue(std::string_view prop, const Json& value) const;
    //! Why a posted event may not reach the part it names (a hidden tree
    //! node, a row that does not exist, a tab that shows no close button);
    //! null when it may. The component itself was found operable already.
    virtual const char* RefusesPart(std::string_view event, const Json& params) const;
    //! Whether the user could have typed values into this control: a
    //! read-only one keeps its own.
    virtual bool TakesClientValues() const { return !m_read_only; }
    //! Whether this posted value is one the user could have chosen.
    virtual bool TakesClientValue(std::string_view prop, const Json& value) const;
    //! Whether the user can reach what this component holds, given that it
    //! and its parents are visible (a tab sheet whose tab is hidden and that
    //! is not the active page is not reachable).
    virtual bool ShowsChildren() const { return true; }
    //! Takes a value the user typed: no change event, and not sent back
    //! unless the setter changed it (upper case, say).
    void ApplyClientValue(std::string_view prop, const Json& value);
    bool CreatedOnClient() const { return m_created; }
    bool HasDirtyProperties() const { return m_dirty != 0; }
    //! Emits "create" for this component and its subtree.
    void RenderCreate(CommandList& out);
    //! Emits "set" with the changed properties.
    void RenderChanges(CommandList& out);
    //! The browser's element is gone (parent removed): create again when needed.
    void ForgetClientState();
    //! Called by the session when a component joins it.
    void JoinSession(Session* session);

protected:
    //! Marks a property to be sent.
    void MarkDirty(int prop);
    //! Nothing to send for this property after all.
    void ClearDirty(int prop) { m_dirty &= ~(uint64_t{1} << prop); }
    bool IsDirty(int prop) const { return m_dirty & (uint64_t{1} << prop); }
    //! Runs before the component is rendered (data grids build their rows here, once).
    virtual void BeforeRender() {}
    //! Sets a member and marks it dirty when the value differs; returns whether it did.
    template <class T, class V>
    bool Change(T& member, V&& value, int prop) {
        if (member == value) return false;
        member = std::forward<V>(value);
        MarkDirty(prop);
        return true;
    }
    //! Names of connected client events; override to add the class's own.
    virtual void CollectListen(std::vector<std::string>& out) const;
    //! A value the user typed was taken (data-bound controls write it to their field).
    virtual void ClientValueApplied(std::string_view prop);
    //! Recomputes Listen (after a Connect, say); cheap.
    void RefreshListen();
    //! A form is created in the browser only once shown.
    virtual bool ReadyForClient() const { return true; }
    //! Queues a command after rendering everything pending (keeps order).
    void Queue(Json command);

private:
    void Adopt(std::unique_ptr<Component> child);
    void DetachFromParent();

    std::string m_name;
    int m_tag = 0;
    bool m_visible = true;
    bool m_enabled = true;
    bool m_read_only = false;
    int m_color = kDefaultColor;
    int m_left = 0;
    int m_top = 0;
    int m_width = 0;   //!< 0: natural size
    int m_height = 0;  //!< 0: natural size
    fw::web::Align m_align = fw::web::Align::None;
    int m_anchors = akLeft | akTop;
    int m_tab_order = -1;
    bool m_tab_stop = true;
    std::string m_css_class;
    std::string m_hint;
    std::vector<std::string> m_listen;

    uint32_t m_id = 0;                                   //!< session-wide number
    Session* m_session = nullptr;                        //!< set on joining a session
    Component* m_parent = nullptr;                       //!< visual parent
    std::vector<Component*> m_children;                  //!< visual children in order
    std::vector<std::unique_ptr<Component>> m_owned;     //!< children this one owns
    Component* m_owner = nullptr;                        //!< who owns this one (null: the session)
    uint64_t m_dirty = 0;                                //!< one bit per property index
    bool m_created = false;                              //!< the browser has its element
    bool m_dying = false;                                //!< being destroyed

    friend class Session;
    friend class Form;
};

}  // namespace fw::web
