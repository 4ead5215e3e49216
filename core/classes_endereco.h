#pragma once
// Table classes of the address registries: municipalities, districts,
// streets and street types.

#include "core/classe_base.h"

namespace tolv {

//! CADMUN, keyed by the seven-character IBGE code.
class TCadmun final : public TClasseTabela {
public:
    TCadmun();
};

//! REGIAO (districts), five-character key; MUNICIPIO and UF joined in.
class TRegiao final : public TClasseTabela {
public:
    TRegiao();
};

//! RUAS (streets); TIPO, BAIRRO, MUNICIPIO and UF joined in.
class TRuas final : public TClasseTabela {
public:
    TRuas();
};

//! TIPOLOGR (street types).
class TTipologr final : public TClasseTabela {
public:
    TTipologr();
};

}  // namespace tolv
