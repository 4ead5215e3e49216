/*
 * Creates the session's list datasets and pairs each with a data source. The sources take the
 * datasets as arguments, so the datasets must be initialized first; C++ does this in the order of
 * the members' declaration in the class, not in the order of the initializer list. The constructor
 * body then sets the sort fields, the one column layout fixed here and the read-only list.
 */
#include "core/dm_lista.h"

namespace tolv {

using fw::data::FieldDef;
using fw::data::FieldType;

TdmLista::TdmLista()
    : DataModule("dmLista"),
      cdsLisAcao(AddDataSet("cdsLisAcao")),
      cdsLisUnid(AddDataSet("cdsLisUnid")),
      cdsLisPerf(AddDataSet("cdsLisPerf")),
      cdsLisTipAnex(AddDataSet("cdsLisTipAnex")),
      cdsLisTipLogr(AddDataSet("cdsLisTipLogr")),
      cdsLisEsf(AddDataSet("cdsLisEsf")),
      cdsLisNat(AddDataSet("cdsLisNat")),
      cdsLisOrig(AddDataSet("cdsLisOrig")),
      cdsLisOri(AddDataSet("cdsLisOri")),
      dsLisAcao(cdsLisAcao),
      dsLisUnid(cdsLisUnid),
      dsLisPerf(cdsLisPerf),
      dsLisTipAnex(cdsLisTipAnex),
      dsLisTipLogr(cdsLisTipLogr),
      dsLisEsf(cdsLisEsf),
      dsLisNat(cdsLisNat),
      dsLisOrig(cdsLisOrig),
      dsLisOri(cdsLisOri) {
    cdsLisAcao->SetIndexFieldNames("Codigo");
    cdsLisUnid->SetIndexFieldNames("CD_UNIDADE");
    cdsLisOrig->SetIndexFieldNames("OR_DESCRI");
    cdsLisPerf->SetFieldDefs({FieldDef{.name = "Unidade", .type = FieldType::Integer},
                              FieldDef{.name = "RazaoSocial", .type = FieldType::String, .size = 80},
                              FieldDef{.name = "Permissao", .type = FieldType::String, .size = 1}});
    cdsLisOri->SetReadOnly(true);
}

}  // namespace tolv
