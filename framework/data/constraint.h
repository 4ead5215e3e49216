#pragma once
// A field's custom constraint, checked when a record is posted: an SQL-like
// condition over the record's fields ("(FLG_TIPO = 'P') OR (FLG_TIPO = 'S')").
// Comparisons (=, <>, <, >, <=, >=) of fields with quoted texts or numbers,
// IS [NOT] NULL, NOT, AND, OR and parentheses. As in SQL, a comparison with
// a null is unknown, and only a condition that is false refuses the record:
// a field left empty is the required flag's business. VALUE names the value
// of the field the constraint belongs to, whatever its name.

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "framework/data/value.h"

namespace fw::data {

//! A record refused by a field's constraint; the text is the constraint's
//! message, meant for the user as it is.
class ConstraintError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

//! The name that stands for the constrained field itself.
inline constexpr std::string_view kConstraintOwnValue = "VALUE";

//! False only when `condicao` is false for the record whose fields `campo`
//! reads. Throws std::invalid_argument for a condition it cannot read.
bool SatisfiesConstraint(std::string_view condicao, const std::function<Value(std::string_view campo)>& campo);

}  // namespace fw::data
