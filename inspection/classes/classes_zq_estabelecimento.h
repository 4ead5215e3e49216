#pragma once
// Table classes of the establishments under inspection, their activities
// (CNAE codes) and their technicians and legal representatives.

#include "core/classe_base.h"

namespace tolv {

//! ZQ_ESTABELECIMENTO with the municipality, district, sphere and legal
//! nature descriptions joined in; answers "FB" and "MSSQL".
class TZq_estabelecimento final : public TClasseTabela {
public:
    TZq_estabelecimento();
    //! As the table's own, except that the joined MUNICIPIO and UF take the
    //! municipality class's entries and BAIRRO the district class's DESCRICAO.
    void SetFieldsProperties(fw::data::ClientDataSet& CDS) const override;
};

//! ZQ_ESTAB_CNAE with the activity's description, requirement and
//! complexity; answers "FB" only.
class TZq_estab_cnae final : public TClasseTabela {
public:
    TZq_estab_cnae();
};

//! ZQ_ESTAB_RESPONSAVEL with every column of the technician (R.*); only
//! NOME is kept out of the update, the other joined columns stay writable.
class TZq_estab_responsavel final : public TClasseTabela {
public:
    TZq_estab_responsavel();
};

//! ZQ_RESPONSAVEIS; 3 finds by CPF, 4 searches NOME with LIKE.
class TZq_responsaveis final : public TClasseTabela {
public:
    TZq_responsaveis();
};

}  // namespace tolv
