/*
 * Ties a combo box to a field that holds a code while the box shows a text. m_values runs parallel
 * to Items, and ItemDoCodigo finds the item of a code; DataChange brings the field into the box,
 * and UpdateData takes the chosen item's code back to the field.
 */
#include "common/controles_quorvant.h"

#include <algorithm>
#include <cctype>

namespace tolv {

using fw::web::Fire;

namespace {
bool MesmoTexto(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}
}  // namespace

void TUniQuorvantDBComboBox::SetValues(std::vector<std::string> values) {
    m_values = std::move(values);
    DataChange();
}

void TUniQuorvantDBComboBox::AddItems(std::string AText, std::string AValue) {
    AddItem(std::move(AText));
    m_values.push_back(std::move(AValue));
    DataChange();
}

void TUniQuorvantDBComboBox::SetStyle(fw::web::ComboStyle style) {
    // DropDown is kept only with Tag 88, so the Tag has to be set before the style.
    if (style == fw::web::ComboStyle::DropDown && Tag() != 88) style = fw::web::ComboStyle::DropDownList;
    ComboBox::SetStyle(style);
}

std::string TUniQuorvantDBComboBox::ItemDoCodigo(std::string_view codigo) const {
    // The first match wins, ignoring case; a value without an item gives an empty text.
    for (size_t i = 0; i < m_values.size(); ++i)
        if (MesmoTexto(m_values[i], codigo)) return i < Items().size() ? Items()[i] : std::string();
    return "";
}

void TUniQuorvantDBComboBox::DataChange() {
    if (m_link.Writing()) return;
    fw::data::Field* f = Field();
    SetText(ItemDoCodigo(f ? f->Text() : std::string()), Fire::No);
}

void TUniQuorvantDBComboBox::UpdateData() {
    fw::data::Field* f = Field();
    if (!f || m_link.Writing()) return;
    const std::string antes = f->Text();
    // Compares items, not codes: a stored code missing from m_values shows as empty and is left
    // alone while the box stays empty.
    if (ItemDoCodigo(antes) == Text()) return;  // the shown item again: nothing changes
    try {
        if (!m_link.Edit()) return DataChange();
        const int i = ItemIndex();
        // No selection, or an item without a value, writes an empty code.
        const std::string codigo = i >= 0 && i < int(m_values.size()) ? m_values[size_t(i)] : std::string();
        m_link.Write([&](fw::data::Field& campo) { campo.SetAsString(codigo); });
    } catch (...) {
        SetText(ItemDoCodigo(antes), Fire::No);
        throw;
    }
}

}  // namespace tolv
