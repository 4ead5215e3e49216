#pragma once
// Table classes of the citizen register: citizens, their record numbers per
// unit, continuous-use medicines, the fields the register demands,
// households of the family-health areas, photographs and nationalities.

#include "core/classe_base.h"

namespace tolv {

//! CADSOCIAL (citizens and patients) with the names of every code it holds.
class TCadsocial final : public TClasseTabela {
public:
    TCadsocial();
};

//! CADSOCIAL_CADUNI: a citizen's paper-record number in each unit.
class TCadsocial_caduni final : public TClasseTabela {
public:
    TCadsocial_caduni();
};

//! CADSOCIAL_CONTINUO: a citizen's continuous-use medicines.
class TCadsocial_continuo final : public TClasseTabela {
public:
    TCadsocial_continuo();
};

//! CADSOCIAL_OBRIGATORIOS: which citizen fields the register demands.
class TCadsocial_obrigatorios final : public TClasseTabela {
public:
    TCadsocial_obrigatorios();
};

//! DOMICILIO: households, keyed by segment, area, micro-area and family.
class TDomicilio final : public TClasseTabela {
public:
    TDomicilio();
};

//! FOTOS (photo database): a citizen's two photographs. Its field setup
//! compares the names itself; it has no SetFieldProperty of its own.
class TFotos final : public TClasseTabela {
public:
    TFotos();
    void SetFieldsProperties(fw::data::ClientDataSet& CDS) const override;
    void SetFieldProperty(fw::data::ClientDataSet& CDS, std::string_view strFieldName,
                          std::string_view strLookupField) const override;
};

//! NACIONALIDADE (nationalities).
class TNacionalidade final : public TClasseTabela {
public:
    TNacionalidade();
};

}  // namespace tolv
