#pragma once
// A context menu of a grid: a right click on the grid (or the context-menu
// key) opens the items at the pointer; choosing one reports its caption and
// the grid column that was under the pointer. Items captioned "-" separate.

#include <string>
#include <vector>

#include "framework/web/component.h"

namespace fw::web {

class Grid;

class GridMenu : public Component {
public:
    enum Prop { kGrid = Component::kPropCount, kItems, kPropCount };

    GridMenu() = default;
    const char* Kind() const override { return "gridmenu"; }
    const PropertyTable& Properties() const override { return ClassProperties(); }
    static const PropertyTable& ClassProperties();

    //! The grid whose right click opens the menu (by its session number).
    int GridId() const { return m_grid; }
    void SetGridId(int id);
    void SetGrid(const Grid* grid);
    const std::vector<std::string>& Items() const { return m_items; }
    void SetItems(std::vector<std::string> items);
    void AddItem(std::string caption);

    //! An item was chosen: its caption and the column index (-1: none).
    Event<const std::string&, int> OnItemClick;

    bool AcceptsEvent(std::string_view event) const override { return event == "click"; }
    void HandleClientEvent(std::string_view event, const Json& params) override;

protected:
    void CollectListen(std::vector<std::string>& out) const override;

private:
    int m_grid = 0;
    std::vector<std::string> m_items;
};

}  // namespace fw::web
