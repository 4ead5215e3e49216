#pragma once
// The dialog that lists the report server's layouts of one application
// (GR_RELATORIOS rows whose APLICACAO_RLT is `_FORMRELATORIO`, matched
// exactly); "Confirmar" closes it and the caller reads the chosen row of
// cdsItem. Reached by no screen of the module.

#include <memory>
#include <string>

#include "framework/data/client_dataset.h"
#include "framework/data/data_source.h"
#include "framework/web/controls.h"

namespace tolv {

//! The dialog's statement, its lines as written.
inline constexpr const char* kSqlSelSRVLayout = "SELECT * \nFROM GR_RELATORIOS\nWHERE APLICACAO_RLT =:FORM";

class TfSelSRVLayout : public fw::web::Form {
public:
    explicit TfSelSRVLayout(fw::web::Session& s);
    ~TfSelSRVLayout() override;

    std::string _FORMRELATORIO;  //!< filled by the caller before showing

    fw::data::ClientDataSet cdsItem{"cdsItem"};
    fw::web::DBGrid* gridpesquisa;
    fw::web::Button* BtnSair;

    void UniFormShow();
    void BtnSairClick();

private:
    std::unique_ptr<fw::data::DataSource> dsItem;
};

}  // namespace tolv
