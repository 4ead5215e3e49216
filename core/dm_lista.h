#pragma once
// The session's in-memory lists that forms fill and bind their combo boxes
// and tick grids to: a client dataset `cdsLis` + name with its data source
// `dsLis` + name. The module has no behaviour of its own.

#include <memory>
#include <vector>

#include "framework/data/data_module.h"
#include "framework/data/data_source.h"

namespace tolv {

class TdmLista : public fw::data::DataModule {
public:
    TdmLista();

    fw::data::ClientDataSet* cdsLisAcao;     //!< permission options; fields given at run time; by Codigo
    fw::data::ClientDataSet* cdsLisUnid;     //!< units ticked for a user; by CD_UNIDADE
    fw::data::ClientDataSet* cdsLisPerf;     //!< Unidade, RazaoSocial, Permissao
    fw::data::ClientDataSet* cdsLisTipAnex;  //!< attachment types
    fw::data::ClientDataSet* cdsLisTipLogr;  //!< street types
    fw::data::ClientDataSet* cdsLisEsf;
    fw::data::ClientDataSet* cdsLisNat;
    fw::data::ClientDataSet* cdsLisOrig;     //!< by OR_DESCRI
    fw::data::ClientDataSet* cdsLisOri;      //!< read-only

    fw::data::DataSource dsLisAcao, dsLisUnid, dsLisPerf, dsLisTipAnex, dsLisTipLogr, dsLisEsf, dsLisNat, dsLisOrig,
        dsLisOri;
};

}  // namespace tolv
