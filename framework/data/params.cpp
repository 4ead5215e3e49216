/*
 * Keeps parameters as a flat list in order of first Set, searched linearly. Names are upper-cased
 * both when stored and when looked up, which makes matching ignore case.
 */
#include "framework/data/params.h"

#include <algorithm>
#include <cctype>

#include "framework/util/text.h"

namespace fw::data {

Params::Params(std::initializer_list<std::pair<std::string, Value>> values) {
    for (const auto& [name, value] : values)
        Set(name, value);
}

Params& Params::Set(std::string_view name, Value value) {
    auto upper = fw::util::AsciiUpper(name);
    for (auto& [n, v] : m_values) {
        if (n == upper) {
            v = std::move(value);
            return *this;
        }
    }
    m_values.emplace_back(std::move(upper), std::move(value));
    return *this;
}

const Value* Params::Find(std::string_view name) const {
    auto upper = fw::util::AsciiUpper(name);
    // The pointer leads into m_values, so a later Set or Clear may invalidate it.
    for (const auto& [n, v] : m_values)
        if (n == upper)
            return &v;
    return nullptr;
}

}  // namespace fw::data
