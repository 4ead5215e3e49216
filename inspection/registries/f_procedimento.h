#pragma once
// The inspection procedures registry (ZQ_TBPROC): the acts an agent performs
// and the production counts, each linked for billing to a speciality, a SUS
// procedure and a service/classification pair, whose descriptions the edit
// record's field handlers fill as the codes are typed or picked (the SUS
// procedure and the service/classification through their own pickers).
// Inactive procedures are listed in grey. "Unificar" folds one procedure
// into another: the production rows of the replaced one are given the kept
// one, and the replaced one is deleted. "Importar" makes the procedures
// compatible with an occupation inspection procedures.

#include "inspection/forms/f_cadastro.h"

namespace tolv {

extern const CadastroInfo kCadastroProcedimento;

class TfrmProcedimento : public TfrmCadastro {
public:
    explicit TfrmProcedimento(fw::web::Session& s);
    ~TfrmProcedimento() override;

    fw::web::Button* btnUnificar;
    fw::web::Button* btnImportar;
    fw::web::Button* btnBusca_Especialidade;  //!< specialities lookup beside dbeCD_ESPEC
    fw::web::Button* btnBusca_Procedimento;   //!< SUS procedure picker beside dbeCD_PROCED
    fw::web::Button* btnBusca_ServClass;      //!< service/classification picker beside dbeCD_CLASS
    fw::web::DBEdit* dbeESPECIFICACAO;        //!< read-only
    fw::web::DBEdit* dbePROCED;               //!< read-only
    fw::web::DBEdit* dbeCD_CLASS;             //!< the classification, beside dbeCD_SERVICO
    fw::web::DBEdit* dbeDE_CLASS;             //!< read-only
    fw::web::DBCheckBox* unckAtivo;           //!< FLG_ATIVO "S" / "N"

    void btnBusca_EspecialidadeClick();
    void btnBusca_ProcedimentoClick();
    void btnBusca_ServClassClick();
    void btnUnificarClick();
    void btnImportarClick();

protected:
    //! A new procedure is active.
    void NovoRegistro(fw::data::ClientDataSet& registro) override;
};

//! The session's procedures registry.
TfrmProcedimento& frmProcedimento();
TfrmProcedimento& frmProcedimento(fw::web::Session& s);

}  // namespace tolv
