#pragma once
// Table classes of insurance agreements and plans, outpatient billing lines
// and the procedure table.

#include "core/classe_base.h"

namespace tolv {

//! CONVENIOS: insurance agreements with their price tables and coefficients.
class TConvenios final : public TClasseTabela {
public:
    TConvenios();
};

//! PLANOS: the plans of an agreement.
class TPlanos final : public TClasseTabela {
public:
    TPlanos();
};

//! FATURA_BPA_TU: outpatient billing lines; answers every database kind.
class TFatura_bpa_tu final : public TClasseTabela {
public:
    TFatura_bpa_tu();
};

//! CADPROCED: the procedure table.
class TCadproced final : public TClasseTabela {
public:
    TCadproced();
};

}  // namespace tolv
