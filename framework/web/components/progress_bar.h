#pragma once
// A progress bar: a bar filled from Position over Max, in a colour theme
// set by code: a style-sheet class, one colour, or a gradient.

#include <string>

#include "framework/web/component.h"

namespace fw::web {

//! How the filled part of a bar is painted; at most one way is set.
struct ProgressTheme {
    std::string css_class;  //!< a class of the module's style sheet
    std::string color;      //!< one CSS colour
    //! A gradient: where it starts ("top", "bottom", "left", "right") or an
    //! angle ("45deg"), both as the older prefixed gradients read them, and
    //! its colours joined by ", ".
    std::string direction;
    std::string colors;

    bool operator==(const ProgressTheme&) const = default;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(ProgressTheme, css_class, color, direction, colors)

class ProgressBar : public Component {
public:
    enum Prop { kPosition = Component::kPropCount, kMax, kTheme, kPropCount };

    const char* Kind() const override { return "progressbar"; }
    const PropertyTable& Properties() const override { return ClassProperties(); }
    static const PropertyTable& ClassProperties();

    int Position() const { return m_position; }
    void SetPosition(int v);
    int Max() const { return m_max; }
    void SetMax(int v);
    const ProgressTheme& Theme() const { return m_theme; }
    void SetTheme(ProgressTheme theme);

private:
    int m_position = 0;
    int m_max = 100;
    ProgressTheme m_theme;
};

}  // namespace fw::web
