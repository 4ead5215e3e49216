#include "framework/web/components/grid_menu.h"

#include "framework/web/components/grid.h"
#include "framework/web/session.h"

namespace fw::web {

const PropertyTable& GridMenu::ClassProperties() {
    static const PropertyTable table = [] {
        PropertyTable t(Component::ClassProperties());
        t.Add(kGrid, "Grid", &GridMenu::GridId, &GridMenu::SetGridId, kToClient, 0);
        t.Add(kItems, "Items", &GridMenu::Items, &GridMenu::SetItems, kToClient);
        return t;
    }();
    return table;
}

void GridMenu::SetGridId(int id) { Change(m_grid, id, kGrid); }
void GridMenu::SetGrid(const Grid* grid) { SetGridId(grid ? int(grid->Id()) : 0); }

void GridMenu::SetItems(std::vector<std::string> items) { Change(m_items, std::move(items), kItems); }

void GridMenu::AddItem(std::string caption) {
    m_items.push_back(std::move(caption));
    MarkDirty(kItems);
}

void GridMenu::HandleClientEvent(std::string_view event, const Json& params) {
    if (event != "click") return;
    // Only an item the menu holds, never a separator; the column as a plain index.
    const Json& item = params.contains("item") ? params["item"] : Json();
    if (!item.is_number_integer()) return;
    const auto i = item.get<int64_t>();
    if (i < 0 || i >= int64_t(m_items.size()) || m_items[size_t(i)] == "-") return;
    // The menu acts on its grid: a grid the user could not operate gets nothing.
    const Component* grid = GetSession() && m_grid > 0 ? GetSession()->FindById(uint32_t(m_grid)) : nullptr;
    if (!grid || GetSession()->WhyInoperable(*grid)) return;
    const Json& col = params.contains("column") ? params["column"] : Json();
    const int coluna = col.is_number_integer() && col.get<int64_t>() >= 0 && col.get<int64_t>() < 1000 ? int(col.get<int64_t>()) : -1;
    const std::string caption = m_items[size_t(i)];  // the handler may change the items
    OnItemClick(caption, coluna);
}

void GridMenu::CollectListen(std::vector<std::string>& out) const {
    if (OnItemClick.Connected()) out.push_back("click");
}

}  // namespace fw::web
