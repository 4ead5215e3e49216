#pragma once
// Key codes the browser reports (its keyCode numbers) and keys with the
// shift keys held with them.

#include "framework/web/json.h"

namespace fw::web {

//! Keys the browser reports to key handlers.
enum Key : int {
    kKeyTab = 9, kKeyEnter = 13, kKeyEscape = 27, kKeyPageUp = 33, kKeyPageDown = 34,
    kKeyUp = 38, kKeyDown = 40, kKeyInsert = 45, kKeyDelete = 46, kKeyF1 = 112, kKeyF2 = 113
};

//! A key and the shift keys held with it (Ctrl+Up, say).
struct KeyStroke {
    int key = 0;
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
    bool operator==(const KeyStroke&) const = default;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(KeyStroke, key, ctrl, shift, alt)

}  // namespace fw::web
