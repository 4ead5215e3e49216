#pragma once
// The establishment choice of the visit and production screens, through the
// session's establishment picker: the chosen code goes into a record's field
// (whose own lookup then fills the name) or into a filter box.

namespace fw::data {
class Field;
}
namespace fw::web {
class Edit;
}

namespace tolv {

//! Picks an establishment into `campo` (its dataset put into edit when browsing).
void PesquisaEstabelecimento(fw::data::Field& campo);
//! Picks an establishment's code into a filter box.
void PesquisaEstabelecimento(fw::web::Edit& edit);

}  // namespace tolv
