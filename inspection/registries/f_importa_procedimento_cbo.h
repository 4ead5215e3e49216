#pragma once
// The import of inspection procedures by occupation (CBO): lists the SUS
// procedures compatible with the occupation typed and, on "Iniciar", makes
// each one an inspection procedure of ZQ_TBPROC whose code is the SUS code
// read as a number (importing again updates description, speciality and
// SUS link). The occupation's speciality, when it has one, becomes the
// procedures' billing speciality. Rows the database refuses are counted
// and reported; the others stay imported.

#include <memory>

#include "framework/data/client_dataset.h"
#include "framework/data/data_source.h"
#include "framework/web/controls.h"

namespace tolv {

class TfrmImporta_Procedimento_CBO : public fw::web::Form {
public:
    explicit TfrmImporta_Procedimento_CBO(fw::web::Session& s);
    ~TfrmImporta_Procedimento_CBO() override;

    fw::web::Label* lblCBO;
    fw::web::Edit* edCD_CBO;
    fw::web::Button* btnPesquisa_CBO;
    fw::web::Edit* edDE_CBO;
    fw::web::Button* btnPesquisa;
    fw::web::DBGrid* dbgLista;
    fw::web::Button* btnCancelar;
    fw::web::Button* btnSalvar;  //!< "Iniciar"
    std::unique_ptr<fw::data::ClientDataSet> cdsLista;
    std::unique_ptr<fw::data::DataSource> dsLista;

    void UniFormShow();
    void edCD_CBOExit();
    void btnPesquisa_CBOClick();
    void btnPesquisaClick();
    void btnSalvarClick();
    void btnCancelarClick();

private:
    //! Imports one SUS procedure; false when it could not be saved.
    bool ImportaProcedimento(const std::string& proced, const std::string& nome, const std::string& especialidade);
};

//! The session's CBO import.
TfrmImporta_Procedimento_CBO& frmImporta_Procedimento_CBO();
TfrmImporta_Procedimento_CBO& frmImporta_Procedimento_CBO(fw::web::Session& s);

}  // namespace tolv
