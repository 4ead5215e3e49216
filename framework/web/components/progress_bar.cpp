/*
 * Defines the bar's three properties and keeps their numbers within the lower bounds a fill ratio
 * needs.
 */
#include "framework/web/components/progress_bar.h"

#include <algorithm>

namespace fw::web {

const PropertyTable& ProgressBar::ClassProperties() {
    static const PropertyTable table = [] {
        PropertyTable t(Component::ClassProperties());
        t.Add(kPosition, "Position", &ProgressBar::Position, &ProgressBar::SetPosition, kToClient, 0);
        t.Add(kMax, "Max", &ProgressBar::Max, &ProgressBar::SetMax, kToClient, 100);
        t.Add(kTheme, "Theme", &ProgressBar::Theme, &ProgressBar::SetTheme, kToClient, ProgressTheme{});
        return t;
    }();
    return table;
}

void ProgressBar::SetPosition(int v) { Change(m_position, std::max(0, v), kPosition); }
// At least 1, so Position over Max never divides by zero: SetMax(0) stores 1. Position is not
// capped by Max, so either can be set first.
void ProgressBar::SetMax(int v) { Change(m_max, std::max(1, v), kMax); }
void ProgressBar::SetTheme(ProgressTheme theme) { Change(m_theme, std::move(theme), kTheme); }

}  // namespace fw::web
