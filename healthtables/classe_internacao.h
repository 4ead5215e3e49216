#pragma once
// Table class of the hospital stays.

#include "core/classe_base.h"

namespace tolv {

//! INTERNACAO: admission and discharge, bed, professionals, agreement,
//! diagnoses, procedures, authorisation and billing of a hospital stay.
class TInternacao final : public TClasseTabela {
public:
    TInternacao();
};

}  // namespace tolv
