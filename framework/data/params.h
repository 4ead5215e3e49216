#pragma once
// Named statement parameters (":NAME" in SQL text). A name may occur several
// times in a statement; it is bound once here.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/data/value.h"

namespace fw::data {

class Params {
public:
    Params() = default;
    Params(std::initializer_list<std::pair<std::string, Value>> values);

    //! Sets (or replaces) a parameter; names compare case-insensitively.
    Params& Set(std::string_view name, Value value);
    const Value* Find(std::string_view name) const;
    bool Has(std::string_view name) const { return Find(name) != nullptr; }
    size_t Count() const { return m_values.size(); }
    const std::vector<std::pair<std::string, Value>>& Items() const { return m_values; }
    void Clear() { m_values.clear(); }

private:
    std::vector<std::pair<std::string, Value>> m_values;  //!< upper-cased names
};

}  // namespace fw::data
