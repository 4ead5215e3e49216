#pragma once
// The colour button's palette: a small modal window of the named colours.
// EscolheCor shows it and gives the colour clicked, or nothing when it was
// closed without one.

#include <optional>

#include "framework/web/controls.h"

namespace tolv {

class TfrmEscolheCor : public fw::web::Form {
public:
    explicit TfrmEscolheCor(fw::web::Session& s);

    std::optional<int> Escolhida;  //!< 0xRRGGBB
};

std::optional<int> EscolheCor(fw::web::Session& s);

}  // namespace tolv
