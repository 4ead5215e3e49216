#pragma once
// Documents of one establishment: its registration sheet ("Ficha
// Cadastral") and the further documents stored as layouts of the origin
// "ESTAB_DOCS_OUTROS", each ticked to print. The sheet prints the layout
// named "FICESTAB" when there is one, else the origin's default layout,
// else the sheet built here. Shown modally by the establishment registry
// with the code in `edEstabelecimentos`.

#include <memory>

#include "framework/data/client_dataset.h"
#include "framework/data/data_source.h"
#include "framework/report/dataset_pipeline.h"
#include "framework/report/report.h"
#include "framework/web/controls.h"

namespace tolv {

class TfrmDocumentos : public fw::web::Form {
public:
    static constexpr const char* kTela = "ESTABELECIMENTO_DOCS";
    static constexpr const char* kOrigemOutros = "ESTAB_DOCS_OUTROS";
    static constexpr const char* kFicha = "FICESTAB";

    explicit TfrmDocumentos(fw::web::Session& s);
    ~TfrmDocumentos() override;

    void btnImprimirClick();
    void btnLayoutClick();
    //! Ticks or unticks the document of a row.
    void dbgListaCellClick(int row, const std::string& field);

    //! The design-time registration sheet.
    static fw::report::Layout LayoutFicha();

    fw::web::Panel* pnEstabelecimento;
    fw::web::Edit* edEstabelecimentos;
    fw::web::GroupBox* grpPadrao;
    fw::web::CheckBox* chkFichaCad;
    fw::web::CheckBox* cbDireto;           //!< hidden; kept as a preference only
    fw::web::GroupBox* grpOutros;
    fw::web::DBGrid* dbgLista;
    fw::web::Panel* pnBotoes;
    fw::web::Button* btnLayout;
    fw::web::Button* btnImprimir;
    fw::web::Button* btnCancelar;

    std::unique_ptr<fw::data::ClientDataSet> cdsLista;   //!< stored layouts of the other documents
    std::unique_ptr<fw::data::ClientDataSet> cdsEstab;
    std::unique_ptr<fw::data::ClientDataSet> cdsEstCna;
    std::unique_ptr<fw::data::ClientDataSet> cdsResp;
    fw::report::Report repFichaCadastral;
    fw::report::Report repOutro;

private:
    void UniFormShow();
    void UniFormClose(fw::web::CloseAction& Action);
    void CarregaDados(const fw::data::Value& codigo);
    int Usuario() const;

    std::unique_ptr<fw::data::DataSource> dsLista;
    std::unique_ptr<fw::report::DataSetPipeline> ppEstab, ppEstCna, ppResp, ppCab;
    fw::report::Layout m_ficha;       //!< the sheet as built here
    fw::report::Report m_original;    //!< the same, for the layout manager
};

//! The session's instance.
TfrmDocumentos& frmDocumentos();
TfrmDocumentos& frmDocumentos(fw::web::Session& s);

}  // namespace tolv
