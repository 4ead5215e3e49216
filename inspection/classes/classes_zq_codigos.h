#pragma once
// Table classes of the inspection code tables: measures, visit origins, visit
// purposes (registries of their own) and the administrative spheres and
// legal natures that the establishment registry only lists. Each answers
// "FB" and "MSSQL" with the same texts.

#include "core/classe_base.h"

namespace tolv {

//! ZQ_TBPROV, measures taken at a visit; 3 searches PV_DESCRI with LIKE.
class TZq_tbprov final : public TClasseTabela {
public:
    TZq_tbprov();
};

//! ZQ_TBVIOR, visit origins; 3 searches OR_DESCRI with LIKE.
class TZq_tbvior final : public TClasseTabela {
public:
    TZq_tbvior();
};

//! ZQ_TBVIFI, visit purposes; 3 searches FI_DESCRI with LIKE.
class TZq_tbvifi final : public TClasseTabela {
public:
    TZq_tbvifi();
};

//! ZQ_TBESEA, administrative spheres (read only).
class TZq_tbesea final : public TClasseTabela {
public:
    TZq_tbesea();
};

//! ZQ_TBESNJ, legal natures (read only).
class TZq_tbesnj final : public TClasseTabela {
public:
    TZq_tbesnj();
};

}  // namespace tolv
