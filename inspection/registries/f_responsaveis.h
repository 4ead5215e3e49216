#pragma once
// The registry of technicians and legal representatives (ZQ_RESPONSAVEIS):
// the people establishments name as their responsible technician or legal
// representative. The key is always drawn from the table's counter, so only
// the name is required; the CPF and the council registration are kept as
// typed. The establishment form's technicians lookup opens it with Tag 10.

#include "common/controles_quorvant.h"
#include "inspection/forms/f_cadastro.h"

namespace tolv {

extern const CadastroInfo kCadastroResponsaveis;

class TfrmResponsaveis : public TfrmCadastro {
public:
    explicit TfrmResponsaveis(fw::web::Session& s);
    ~TfrmResponsaveis() override;

    fw::web::Label* lblFLG_TECNICO_LEGAL;
    TUniQuorvantDBComboBox* dbcFLG_TECNICO_LEGAL;  //!< "T" technician, "L" legal representative
};

//! The session's instance.
TfrmResponsaveis& frmResponsaveis();
TfrmResponsaveis& frmResponsaveis(fw::web::Session& s);

}  // namespace tolv
