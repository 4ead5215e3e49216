#pragma once
// Table classes of the shared registries of health units and municipal
// settings: health units, services and classifications (national table and
// per unit), specialties, the municipality's settings row and the
// inspection agents.

#include "core/classe_base.h"

namespace tolv {

//! CADUNI (health units) with the names of its municipality, flow,
//! provider and unit types, shift, auditor, bed situations and registering unit.
class TCaduni final : public TClasseTabela {
public:
    TCaduni();
};

//! TU_SERV_CLASS (services and classifications of the national table).
class TTu_serv_class final : public TClasseTabela {
public:
    TTu_serv_class();
};

//! CADUNI_SERV_CLASS (services and classifications enabled for a unit).
class TCaduni_serv_class final : public TClasseTabela {
public:
    TCaduni_serv_class();
};

//! ESPECIALIDADES (specialties with their occupation codes).
class TEspecialidades final : public TClasseTabela {
public:
    TEspecialidades();
};

//! DADOSMUNICIPIOS: the municipality's single settings row (CONT = 1).
class TDadosMunicipios final : public TClasseTabela {
public:
    TDadosMunicipios();
};

//! AGENTES (inspection agents).
class TAgentes final : public TClasseTabela {
public:
    TAgentes();
};

}  // namespace tolv
