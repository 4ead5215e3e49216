#pragma once
// Code hooks a screen binds to a report by component or band name at render
// time. They are never stored in a layout, so whatever layout is loaded (the
// design-time one or a stored one) gets the screen's computed texts, values,
// band visibility and pictures, as long as the names match. A hook whose name
// the layout lacks is ignored.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "framework/data/value.h"

namespace fw::report {

struct Layout;

//! Changes the text about to be printed (any text-bearing component).
using TextHook = std::function<void(std::string& text)>;
//! Gives a variable its value each time its band prints.
using CalcHook = std::function<void(fw::data::Value& value)>;
//! Decides whether a band prints this time.
using BandHook = std::function<bool()>;
//! Replaces the picture of an image or data image (PNG or JPEG bytes).
using PictureHook = std::function<void(std::string& picture)>;

class Hooks {
public:
    //! An empty hook removes the one bound under that name.
    void OnGetText(std::string component, TextHook hook) { Set(m_text, std::move(component), std::move(hook)); }
    void OnCalc(std::string variable, CalcHook hook) { Set(m_calc, std::move(variable), std::move(hook)); }
    void OnBandPrint(std::string band, BandHook hook) { Set(m_band, std::move(band), std::move(hook)); }
    void OnGetPicture(std::string component, PictureHook hook) { Set(m_picture, std::move(component), std::move(hook)); }
    void Clear();

    const TextHook* Text(std::string_view name) const { return Find(m_text, name); }
    const CalcHook* Calc(std::string_view name) const { return Find(m_calc, name); }
    const BandHook* Band(std::string_view name) const { return Find(m_band, name); }
    const PictureHook* Picture(std::string_view name) const { return Find(m_picture, name); }

    //! Names of hooks that match nothing in the layout (they will not run).
    std::vector<std::string> Unmatched(const Layout& layout) const;

private:
    template <class M>
    static void Set(M& map, std::string name, typename M::mapped_type hook) {
        if (hook)
            map[std::move(name)] = std::move(hook);
        else
            map.erase(name);
    }
    template <class M>
    static const typename M::mapped_type* Find(const M& map, std::string_view name) {
        if (name.empty())
            return nullptr;
        auto it = map.find(name);
        return it == map.end() ? nullptr : &it->second;
    }

    std::map<std::string, TextHook, std::less<>> m_text;        //!< by component name
    std::map<std::string, CalcHook, std::less<>> m_calc;        //!< by variable name
    std::map<std::string, BandHook, std::less<>> m_band;        //!< by band name
    std::map<std::string, PictureHook, std::less<>> m_picture;  //!< by image name
};

}  // namespace fw::report
