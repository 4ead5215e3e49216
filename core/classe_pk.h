#pragma once
// Table class of the key counter's table PK (TABELA, ID). Only the key
// counter touches PK, through statement 3.

#include "core/classe_base.h"

namespace tolv {

class TPk final : public TClasseTabela {
public:
    TPk();
};

}  // namespace tolv
