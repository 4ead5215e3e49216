#pragma once
// The establishment picker: establishments found by trade name or company
// name ("Começando" or "Contendo" the typed text) or by their whole CNPJ.
// Callers show it modally and, on Ok (modal result 1), read
// CD_ESTABELECIMENTO and NOME_FANTASIA of `cdsPesquisa`.

#include <string>

#include "inspection/pickers/f_pesq_endereco.h"

namespace tolv {

class TfrmPesq_Estabelecimento : public TfrmPesqEndereco {
public:
    explicit TfrmPesq_Estabelecimento(fw::web::Session& s);

    //! A further condition set by code, never by what a user types.
    std::string vCondicao;

    std::string ComandoPesquisa(fw::data::Params& params) const override;
    //! "CNPJ" compares the whole formatted number: no option, the CNPJ mask.
    void cmbCampoChange();

protected:
    std::string Ordem() const override;
    //! None for a CNPJ, which is matched whole, masked or not.
    PrefixoPesquisa Prefixo(const fw::data::Params& params) const override;

private:
    //! Each opening starts as designed: first field and option, no text, no result.
    void ComecaVazio();
};

//! The session's establishment picker.
TfrmPesq_Estabelecimento& frmPesq_Estabelecimento();
TfrmPesq_Estabelecimento& frmPesq_Estabelecimento(fw::web::Session& s);

}  // namespace tolv
