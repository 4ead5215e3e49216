#pragma once
// The catalogue of the wider health system's table classes: which class
// serves which table of the shared database.

#include <span>
#include <string_view>

#include "core/classe_base.h"

namespace tolv {

struct ClasseSaude {
    std::string_view classe;  //!< class name ("TCadsocial")
    std::string_view tabela;  //!< table it serves ("CADSOCIAL")
    const TClasse_Base& (*obter)();  //!< the class's one object
};

//! Every class of the catalogue, in the catalogue's order.
std::span<const ClasseSaude> CatalogoSaude();

//! The class that serves `tabela` (upper case); null when none does.
const TClasse_Base* ClasseDaTabela(std::string_view tabela);

}  // namespace tolv
