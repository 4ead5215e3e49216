#pragma once
// Errors of the data layer that are not the engine's own: dataset misuse,
// missing fields, required values, failed updates. Messages are the texts the
// error translation of the module recognises ("Field 'X' not found", ...).

#include <stdexcept>
#include <string>
#include <string_view>

namespace fw::data {

//! A write whose row condition found no row: another user changed or
//! deleted it since it was read.
inline constexpr std::string_view kRowChanged = "Record not found or changed by another user";

//! A dataset or field refused an operation.
class DataSetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

//! Ends an operation silently (a BeforePost handler that refuses the record).
//! Callers let it pass without showing anything.
class AbortError : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

[[noreturn]] inline void Abort() { throw AbortError(); }

}  // namespace fw::data
