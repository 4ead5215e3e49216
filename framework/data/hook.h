#pragma once
// The handler slot of a dataset or field event. Used like a std::function
// (assigned a callable or nullptr, tested, called), but most slots of a
// session's many datasets and fields stay empty all their life, and an empty
// slot here is one pointer where a std::function takes four.

#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace fw::data {

template <class Signature>
class Hook;

template <class R, class... A>
class Hook<R(A...)> {
public:
    using Function = std::function<R(A...)>;

    Hook() = default;
    Hook(std::nullptr_t) {}
    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Hook> &&
                                                std::is_invocable_r_v<R, std::decay_t<F>&, A...>>>
    Hook(F&& f) {
        Function fn(std::forward<F>(f));
        if (fn) m_fn = std::make_unique<Function>(std::move(fn));
    }
    Hook(const Hook& other) : m_fn(other.m_fn ? std::make_unique<Function>(*other.m_fn) : nullptr) {}
    Hook(Hook&&) noexcept = default;
    Hook& operator=(const Hook& other) {
        if (this != &other) m_fn = other.m_fn ? std::make_unique<Function>(*other.m_fn) : nullptr;
        return *this;
    }
    Hook& operator=(Hook&&) noexcept = default;

    explicit operator bool() const { return m_fn != nullptr; }
    friend bool operator==(const Hook& hook, std::nullptr_t) { return !hook; }

    //! Throws std::bad_function_call when empty, as a std::function does.
    R operator()(A... args) const {
        if (!m_fn) throw std::bad_function_call();
        return (*m_fn)(std::forward<A>(args)...);
    }

private:
    std::unique_ptr<Function> m_fn;  //!< null while no handler is set
};

}  // namespace fw::data
