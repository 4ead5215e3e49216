#pragma once
// Locks named by text, one per name in the whole program, granted in the
// order they were asked for: when the holder lets go, the lock passes
// straight to the first in line and only that one wakes. Many waiting for
// one name neither rush at it at once nor overtake each other.

#include <chrono>
#include <optional>
#include <string>
#include <utility>

namespace fw::util {

class NamedLock {
public:
    //! The lock held; let go when it is destroyed.
    class Held {
    public:
        Held(Held&& other) noexcept;
        Held& operator=(Held&& other) noexcept;
        ~Held();
        const std::string& Name() const { return m_name; }

    private:
        friend class NamedLock;
        explicit Held(std::string name) : m_name(std::move(name)), m_owns(true) {}
        void Let() noexcept;
        std::string m_name;
        bool m_owns = false;
    };

    //! Waits for `name` no longer than `within` (none or less: only takes
    //! it when free); none when it stayed held by someone else.
    static std::optional<Held> Take(const std::string& name, std::chrono::steady_clock::duration within);
    //! How many ask for or hold `name` now.
    static size_t Queue(const std::string& name);
};

}  // namespace fw::util
