#pragma once
// The CNAE picker: economic activities found by their description
// ("Começando" or "Contendo" the typed text), with the guidance,
// complexity and requirement of the row chosen shown below the list. The
// option is kept per user (screen "PESQ_CNAE"). Callers show it modally
// and, on Ok (modal result 1), read CN_CODIGO of `cdsPesquisa`, which is
// empty when nothing was found.

#include <memory>

#include "inspection/pickers/f_pesq_endereco.h"

namespace tolv {

class TfrmPesq_CNAE : public TfrmPesqEndereco {
public:
    explicit TfrmPesq_CNAE(fw::web::Session& s);
    ~TfrmPesq_CNAE() override;

    fw::web::Panel* pnDetalhes;
    fw::web::DBMemo* dbmCN_ORIENT;          //!< "Observações"
    fw::web::DBRadioGroup* rgCN_COMPLE;     //!< " Complexidade "
    fw::web::DBRadioGroup* rgCN_LICFSN;     //!< " Exigências "

    //! A title click sorts the result by that column.
    void dbgListaColumnSort(const std::string& Campo, bool Crescente);

protected:
    std::string Ordem() const override;
};

//! The session's CNAE picker.
TfrmPesq_CNAE& frmPesq_CNAE();
TfrmPesq_CNAE& frmPesq_CNAE(fw::web::Session& s);

}  // namespace tolv
