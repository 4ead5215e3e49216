#pragma once
// Table classes of the professional register and of the health unit's own
// lists: professionals, their units, lotations, insurance agreements and
// procedures, and the units' accreditations, family-health areas and
// teams, and the useful telephone numbers.

#include "core/classe_base.h"

namespace tolv {

//! CADMEDICO (health professionals); type and activity are checked by
//! field constraints.
class TCadmedico final : public TClasseTabela {
public:
    TCadmedico();
};

//! UNIDADE_PROF: the units a professional works in.
class TUnidade_prof final : public TClasseTabela {
public:
    TUnidade_prof();
};

//! UNIDADE_PROF_ESPEC: lotation of a professional in a unit and specialty,
//! with his family-health team and area.
class TUnidade_prof_espec final : public TClasseTabela {
public:
    TUnidade_prof_espec();
};

//! MEDICO_CONVENIO: insurance agreements a professional serves.
class TMedico_convenio final : public TClasseTabela {
public:
    TMedico_convenio();
};

//! MEDICO_PROCED: procedures a professional performs in a unit and specialty.
class TMedico_proced final : public TClasseTabela {
public:
    TMedico_proced();
};

//! MEDICO_PROCED_CONVENIO: the same per insurance agreement.
class TMedico_proced_convenio final : public TClasseTabela {
public:
    TMedico_proced_convenio();
};

//! CADUNI_HABILITACAO: a unit's accreditations.
class TCaduni_habilitacao final : public TClasseTabela {
public:
    TCaduni_habilitacao();
};

//! CADUNI_PSF: a unit's family-health segments and areas.
class TCaduni_psf final : public TClasseTabela {
public:
    TCaduni_psf();
};

//! CADUNI_INE: a unit's family-health teams.
class TCaduni_ine final : public TClasseTabela {
public:
    TCaduni_ine();
};

//! TELEFONES_UTEIS: useful telephone numbers of places and entities.
class TTelefones_uteis final : public TClasseTabela {
public:
    TTelefones_uteis();
};

}  // namespace tolv
