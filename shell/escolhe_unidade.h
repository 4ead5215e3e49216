#pragma once
// The health-unit chooser: lists the user's active units (every active
// unit when he has none), sorted by name, with a search by code and name.
// "Ok" (or a double click, or Enter or Escape in the list) confirms the
// highlighted unit and writes the module-entry audit row; "Cancelar" closes without a row. Shown while a
// unit is current (a change of unit), it first writes the exit row of that
// unit.

#include <memory>

#include "framework/data/client_dataset.h"
#include "framework/data/data_source.h"
#include "framework/web/controls.h"

namespace tolv {

class TfrmEscolhe_Unidade : public fw::web::Form {
public:
    explicit TfrmEscolhe_Unidade(fw::web::Session& s);
    ~TfrmEscolhe_Unidade() override;

    fw::web::Panel* pnLocalizar;
    fw::web::GroupBox* grpLocalizar;
    fw::web::Edit* edCodigo;
    fw::web::Edit* edNome;
    fw::web::DBGrid* dbgUnidades;
    fw::web::Panel* pnBotoes;
    fw::web::Button* btnok;
    fw::web::Button* btncancel;
    std::unique_ptr<fw::data::ClientDataSet> cdsUnidades;
    std::unique_ptr<fw::data::DataSource> dsUnidades;

    //! The user whose units are listed; set by the main page before showing.
    int vUsuario_Codigo = 0;

    //! CD_UNIDADE of the highlighted row; 0 when the list is empty.
    int UnidadeSelecionada() const;

    void UniFormShow();
    void btnokClick();
    void btncancelClick();
    void dbgUnidadesDblClick();
    void dbgUnidadesKeyDown(int Key);
    void edCodigoChange();
    void edNomeChange();
};

//! The session's chooser.
TfrmEscolhe_Unidade& frmEscolhe_Unidade();

}  // namespace tolv
