#pragma once
// Table classes of stock items and medicines, other medicines, suppliers
// and prescription templates with their items.

#include "core/classe_base.h"

namespace tolv {

//! CADEST: stock items with the stock of the unit given as :CD_UNIDADE.
class TCadest final : public TClasseTabela {
public:
    TCadest();
};

//! CADEST_OUTROS: medicines that are not stock items.
class TCadest_outros final : public TClasseTabela {
public:
    TCadest_outros();
};

//! DESFOR: suppliers.
class TDesfor final : public TClasseTabela {
public:
    TDesfor();
};

//! PRESCRICAO_MODELO: prescription templates.
class TPrescricao_modelo final : public TClasseTabela {
public:
    TPrescricao_modelo();
};

//! PRESCRICAO_MODELO_ITEM: the items of a prescription template.
class TPrescricao_modelo_item final : public TClasseTabela {
public:
    TPrescricao_modelo_item();
};

}  // namespace tolv
