#pragma once
// Events with connections to member functions. A connection made with a
// receiver ends when the receiver is destroyed, so a long-lived dataset can
// fire into a form that has already gone away.

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace fw::web {

namespace detail {
//! Liveness of one connection; shared by the event and its receiver, which
//! may go away in either order.
struct ConnectionState {
    bool alive = true;
};
}  // namespace detail

//! Base of every object whose member functions are connected to events.
class Trackable {
public:
    Trackable() = default;
    Trackable(const Trackable&) {}
    Trackable& operator=(const Trackable&) { return *this; }
    ~Trackable() { DisconnectAll(); }

    //! Ends every connection made to this receiver.
    void DisconnectAll() {
        for (auto& s : m_connections) s->alive = false;
        m_connections.clear();
    }

    //! Called by Event::Connect.
    void Track(std::shared_ptr<detail::ConnectionState> state) {
        std::erase_if(m_connections, [](const auto& s) { return !s->alive; });
        m_connections.push_back(std::move(state));
    }

private:
    std::vector<std::shared_ptr<detail::ConnectionState>> m_connections;  //!< connections ending with this object
};

//! One event; handlers run in connection order.
template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    //! Connects a member function of a receiver; the connection ends with the receiver.
    template <class R, class... MArgs>
    void Connect(R* receiver, void (R::*method)(MArgs...)) {
        auto state = std::make_shared<detail::ConnectionState>();
        static_cast<Trackable*>(receiver)->Track(state);
        m_slots.push_back({state, [receiver, method](Args... args) { (receiver->*method)(args...); }});
    }

    //! Connects a free handler that lives as long as the event.
    void Connect(Handler handler) { m_slots.push_back({nullptr, std::move(handler)}); }

    //! Replaces every connection by this one (a design-time event slot).
    template <class R, class... MArgs>
    void Set(R* receiver, void (R::*method)(MArgs...)) {
        Clear();
        Connect(receiver, method);
    }

    void Clear() {
        for (auto& s : m_slots)
            if (s.state) s.state->alive = false;
        m_slots.clear();
    }

    bool Connected() const {
        for (const auto& s : m_slots)
            if (!s.state || s.state->alive) return true;
        return false;
    }

    void operator()(Args... args) const {
        // Handlers may connect more handlers while running; those run next time.
        const size_t n = m_slots.size();
        for (size_t i = 0; i < n && i < m_slots.size(); ++i) {
            if (m_slots[i].state && !m_slots[i].state->alive) continue;
            Handler h = m_slots[i].handler;  // the slot vector may change under us
            h(args...);
        }
    }

private:
    struct Slot {
        std::shared_ptr<detail::ConnectionState> state;  //!< null for untracked handlers
        Handler handler;
    };
    std::vector<Slot> m_slots;  //!< connections in order
};

}  // namespace fw::web
