#pragma once
// Table classes of attached documents: the document records (main
// database), their contents (photo database) and the document types.

#include "core/classe_base.h"

namespace tolv {

//! DOCUMENTO_ANEXO; DE_TIPO_ANEXO and OBS are computed in its base query.
class TDocumento_anexo final : public TClasseTabela {
public:
    TDocumento_anexo();
};

//! ANEXOS of the photo database. Applies its display entries itself, so
//! its SetFieldProperty is left abstract.
class TAnexos final : public TClasseTabela {
public:
    TAnexos();
    void SetFieldsProperties(fw::data::ClientDataSet& CDS) const override;
    void SetFieldProperty(fw::data::ClientDataSet& CDS, std::string_view strFieldName,
                          std::string_view strLookupField) const override;
};

//! TIPO_ANEXO.
class TTipo_anexo final : public TClasseTabela {
public:
    TTipo_anexo();
};

}  // namespace tolv
