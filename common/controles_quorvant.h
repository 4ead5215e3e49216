#pragma once
// The module's own controls: the panel with the module's top-panel look.

#include "framework/web/components/panel.h"

namespace tolv {

class TUniQuorvantPanel : public fw::web::Panel {
public:
    TUniQuorvantPanel() { AddCssClass("panel-top"); }
};

}  // namespace tolv
