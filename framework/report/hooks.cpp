/*
 * Empties the hook tables and checks them against a layout by gathering its components and band
 * names once, then testing each bound name against what its kind of hook can act on.
 */
#include "framework/report/hooks.h"

#include <algorithm>

#include "framework/report/layout.h"

namespace fw::report {

void Hooks::Clear() {
    m_text.clear();
    m_calc.clear();
    m_band.clear();
    m_picture.clear();
}

// Goes table by table, each in name order, so a name bound in two tables can be listed twice. A
// calc hook bound to a Label is listed although the name exists.
std::vector<std::string> Hooks::Unmatched(const Layout& layout) const {
    std::vector<const Component*> components = layout.AllComponents();
    auto has_component = [&](std::string_view name, auto accepts) {
        return std::any_of(components.begin(), components.end(),
                           [&](const Component* c) { return c->name == name && accepts(c->kind); });
    };
    // Text hooks are matched by name alone, so one bound to a Line counts as matched.
    auto any = [](ComponentKind) { return true; };
    auto variable = [](ComponentKind k) { return k == ComponentKind::Variable; };
    auto picture = [](ComponentKind k) { return k == ComponentKind::Image || k == ComponentKind::DBImage; };
    std::vector<std::string_view> bands = layout.AllBandNames();

    std::vector<std::string> out;
    for (const auto& [name, hook] : m_text)
        if (!has_component(name, any))
            out.push_back(name);
    for (const auto& [name, hook] : m_calc)
        if (!has_component(name, variable))
            out.push_back(name);
    for (const auto& [name, hook] : m_band)
        if (std::find(bands.begin(), bands.end(), name) == bands.end())
            out.push_back(name);
    for (const auto& [name, hook] : m_picture)
        if (!has_component(name, picture))
            out.push_back(name);
    return out;
}

}  // namespace fw::report
