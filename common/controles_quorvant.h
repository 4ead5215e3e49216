#pragma once
// The module's own controls: the panel with the module's top-panel look,
// and a data-bound combo box that shows descriptive items while the field
// stores short codes ("PESSOA JURÍDICA" stored as "J").

#include <string>
#include <vector>

#include "framework/web/components/db_controls.h"
#include "framework/web/components/panel.h"

namespace tolv {

class TUniQuorvantPanel : public fw::web::Panel {
public:
    TUniQuorvantPanel() { AddCssClass("panel-top"); }
};

class TUniQuorvantDBComboBox : public fw::web::DBComboBox {
public:
    TUniQuorvantDBComboBox() { SetStyle(fw::web::ComboStyle::DropDownList); }

    //! Values[i] is the code stored for Items[i].
    const std::vector<std::string>& Values() const { return m_values; }
    //! Shows the item of the new codes at once.
    void SetValues(std::vector<std::string> values);
    //! Appends an item and its code.
    void AddItems(std::string AText, std::string AValue);

    //! A typed text needs tag 88; any other combo box is a list.
    void SetStyle(fw::web::ComboStyle style) override;

    //! The item whose code is the field's text (letter case ignored), or "".
    std::string ItemDoCodigo(std::string_view codigo) const;

    void DataChange() override;
    void UpdateData() override;

private:
    std::vector<std::string> m_values;  //!< parallel to Items
};

}  // namespace tolv
