#pragma once
// Why a layout could not be read or a report could not be printed, in the
// words shown to users: Portuguese, without the engine's own text or any
// server path (callers write those to the log).

#include <exception>
#include <string>

#include "framework/report/layout_json.h"

namespace tolv {

//! Why a layout text or file was not taken, as one sentence.
std::string MotivoLayout(const fw::report::LoadResult& r);

//! Why a print failed, as one sentence: the engine's failures by their kind,
//! anything else as an internal error.
std::string MotivoImpressao(const std::exception& e);

}  // namespace tolv
