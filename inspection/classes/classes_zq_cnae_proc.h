#pragma once
// Table classes of the CNAE activities and of the inspection procedures.

#include "core/classe_base.h"

namespace tolv {

//! ZQ_TBCNAE with its group and subgroup descriptions; 3 searches
//! CN_DESCRI with LIKE. Answers "FB" and "MSSQL".
class TZq_tbcnae final : public TClasseTabela {
public:
    TZq_tbcnae();
};

//! ZQ_TBPROC with the specialty, national procedure and service/class
//! descriptions; 3 searches PR_DESCRI with LIKE. Answers "FB" only.
class TZq_tbproc final : public TClasseTabela {
public:
    TZq_tbproc();
};

}  // namespace tolv
