#pragma once
// The properties of a component class, registered once by name. Layout
// loading, rendering to the browser and values posted back all go through
// the same getters and setters.

#include <cassert>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "framework/web/json.h"

namespace fw::web {

class Component;

//! Whether a setter runs the change events of its component.
enum class Fire { No, Yes };

//! How a property travels.
enum PropertyFlags : unsigned {
    kServerOnly = 0,      //!< never sent (Tag)
    kToClient = 1,        //!< rendered to the browser
    kFromClient = 2,      //!< the browser may post it back (what the user typed)
    kClientValue = kToClient | kFromClient,
};

struct PropertyInfo {
    std::string name;
    unsigned flags = kToClient;
    Json default_value;  //!< not sent on creation when equal (null: always sent)
    std::function<Json(const Component&)> get;
    std::function<void(Component&, const Json&)> set;  //!< never fires change events
    std::function<bool(const Json&)> accepts;          //!< the JSON converts to the property's type
};

class PropertyTable {
public:
    // A class's table starts as a copy of its base class's, whose
    // properties keep their indexes.
    PropertyTable() = default;

    //! Registers a property at the next index; `index` states which one the class expects.
    template <class C, class R, class V>
    void Add(int index, std::string name, R (C::*get)() const, void (C::*set)(V), unsigned flags = kToClient,
             Json default_value = nullptr) {
        using T = std::remove_cvref_t<V>;
        PropertyInfo p = Make<C, R, T>(std::move(name), get, flags, std::move(default_value));
        p.set = [set](Component& c, const Json& v) { (static_cast<C&>(c).*set)(v.get<T>()); };
        Push(index, std::move(p));
    }

    //! The same for a setter that takes a Fire argument: set with Fire::No.
    template <class C, class R, class V>
    void Add(int index, std::string name, R (C::*get)() const, void (C::*set)(V, Fire), unsigned flags = kToClient,
             Json default_value = nullptr) {
        using T = std::remove_cvref_t<V>;
        PropertyInfo p = Make<C, R, T>(std::move(name), get, flags, std::move(default_value));
        p.set = [set](Component& c, const Json& v) { (static_cast<C&>(c).*set)(v.get<T>(), Fire::No); };
        Push(index, std::move(p));
    }

    //! A property computed from other state; it cannot be set by name.
    template <class C, class R>
    void AddReadOnly(int index, std::string name, R (C::*get)() const, unsigned flags = kToClient,
                     Json default_value = nullptr) {
        PropertyInfo p = Make<C, R, std::remove_cvref_t<R>>(std::move(name), get, flags, std::move(default_value));
        Push(index, std::move(p));
    }

    size_t Size() const { return m_props.size(); }
    const PropertyInfo& At(size_t i) const { return m_props[i]; }
    //! Index of a property by exact name, or -1.
    int IndexOf(std::string_view name) const {
        for (size_t i = 0; i < m_props.size(); ++i)
            if (m_props[i].name == name) return int(i);
        return -1;
    }

private:
    template <class C, class R, class T>
    static PropertyInfo Make(std::string name, R (C::*get)() const, unsigned flags, Json default_value) {
        PropertyInfo p;
        p.name = std::move(name);
        p.flags = flags;
        p.default_value = std::move(default_value);
        p.get = [get](const Component& c) { return Json((static_cast<const C&>(c).*get)()); };
        p.accepts = [](const Json& v) {
            try {
                (void)v.get<T>();
                return true;
            } catch (const std::exception&) {
                return false;
            }
        };
        return p;
    }

    void Push(int index, PropertyInfo p) {
        // Indexes double as dirty bits, so registration order is fixed.
        assert(index == int(m_props.size()));
        (void)index;
        m_props.push_back(std::move(p));
    }

    std::vector<PropertyInfo> m_props;  //!< by index; base class first
};

}  // namespace fw::web
