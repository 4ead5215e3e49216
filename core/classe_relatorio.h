#pragma once
// Table class of RELATORIO, the stored report layouts: one complete layout
// per NOME, grouped by report origin (ORIGEM); FLG_PADRAO 'S' marks the
// default of its origin. Rows are written and found by NOME alone.

#include "core/classe_base.h"

namespace tolv {

class TRelatorio final : public TClasseTabela {
public:
    TRelatorio();
};

}  // namespace tolv
