#pragma once
// A grid's column layout as text, for storing per user: position, title,
// field, width and visibility of each column, as a JSON array, and the way
// back onto a grid whose columns may have changed meanwhile.

#include <string>
#include <string_view>
#include <vector>

#include "framework/web/components/db_grid.h"

namespace tolv {

//! One saved column.
struct TColumnGrid {
    int Column = 0;         //!< position, 0-based
    std::string Title;
    std::string FieldName;
    int Width = 0;
    bool Visible = true;
};
using TListColumnGrid = std::vector<TColumnGrid>;

//! The layout text of a grid: [{"column", "title", "fieldName", "width",
//! "visible"}, ...] in column order. A blank title is saved as the display
//! label of the column's field (empty when the grid's dataset lacks it).
std::string GetColunasJSON(const fw::web::Grid& Grid);

//! The saved columns of a layout text, in order. Text stored by older
//! installations in their single-byte code page is read as such. Throws on
//! a text that is not a layout.
TListColumnGrid ListaColunasJSON(std::string_view Texto);

//! Applies a layout: each saved column finds the grid's column of the same
//! field name (when saved with one) or the same title, which moves to the
//! saved position and takes its width and visibility. Saved columns that
//! match nothing are ignored; columns nothing matched keep their place.
void SetColunasJSON(fw::web::Grid& Grid, std::string_view Texto);

}  // namespace tolv
