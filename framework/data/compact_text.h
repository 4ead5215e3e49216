/*
 * Holds a string behind an owning pointer that is set only for a non-empty text, so null and empty
 * are one state. The constructors keep that rule, and readers go through str(), which falls back
 * to one shared empty string.
 */
#pragma once
// A text that most objects leave empty (a column's caption, mask, display
// format): one pointer while empty, where a std::string takes four words.

#include <memory>
#include <string>
#include <string_view>

namespace fw::data {

class CompactText {
public:
    CompactText() = default;
    CompactText(const char* text) : CompactText(std::string_view(text)) {}
    CompactText(std::string_view text) {
        if (!text.empty()) m_text = std::make_unique<std::string>(text);
    }
    CompactText(const std::string& text) : CompactText(std::string_view(text)) {}
    CompactText(std::string&& text) {
        if (!text.empty()) m_text = std::make_unique<std::string>(std::move(text));
    }
    CompactText(const CompactText& other) : CompactText(other.str()) {}
    // The source's pointer is left null, so a moved-from text reads as empty.
    CompactText(CompactText&&) noexcept = default;
    CompactText& operator=(const CompactText& other) {
        // The copy is allocated before the old text is released, so a failed allocation leaves the
        // target unchanged.
        if (this != &other) *this = CompactText(other);
        return *this;
    }
    CompactText& operator=(CompactText&&) noexcept = default;

    bool empty() const { return !m_text; }
    const std::string& str() const { return m_text ? *m_text : Empty(); }
    operator const std::string&() const { return str(); }

    friend bool operator==(const CompactText& a, const CompactText& b) { return a.str() == b.str(); }
    friend bool operator==(const CompactText& a, std::string_view b) { return a.str() == b; }
    friend bool operator==(const CompactText& a, const std::string& b) { return a.str() == b; }
    friend bool operator==(const CompactText& a, const char* b) { return a.str() == b; }

private:
    // A function static, so the reference str() returns for an empty text stays valid after the
    // object is gone.
    static const std::string& Empty() {
        static const std::string empty;
        return empty;
    }

    std::unique_ptr<std::string> m_text;  //!< null when empty
};

}  // namespace fw::data
