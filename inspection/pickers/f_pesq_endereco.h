#pragma once
// What the district and street pickers share: a modal list of one address
// table searched by a chosen column ("Começando" or "Contendo" the typed
// text), from which the caller reads the chosen row of `cdsPesquisa` after
// Ok (modal result 1). The field and option chosen are kept per user and
// screen. "Novo" opens the registry of the table with Tag 10 and searches
// again when it closes, so that the record just saved can be picked.

#include <memory>
#include <string>
#include <vector>

#include "core/lista_paginada.h"
#include "framework/data/client_dataset.h"
#include "framework/data/data_source.h"
#include "framework/web/controls.h"

namespace tolv {

class PesquisaPaginada;

//! One choice of the field combo: its caption and the column it searches.
struct CampoPesquisa {
    std::string caption;
    std::string coluna;
};

//! How one picker differs from the other.
struct PesqEnderecoInfo {
    std::string nome;     //!< "frmPesq_Bairro"
    std::string caption;  //!< "Localizando Bairros"
    std::string tela;     //!< preference screen; empty: no preferences
    std::vector<CampoPesquisa> campos;
    std::vector<fw::web::GridColumn> colunas;
    //! Ends in a space; the condition is appended. A picker that builds its
    //! own statements still names here the tables its fields' columns come
    //! from (the search box is as long as the column searched).
    std::string sql_base;
    std::string chave;     //!< the column that tells the rows apart
    bool ok_sempre = false;  //!< "Ok" enabled on an empty result too
};

class TfrmPesqEndereco : public fw::web::Form {
public:
    TfrmPesqEndereco(fw::web::Session& s, PesqEnderecoInfo info);
    ~TfrmPesqEndereco() override;

    //! Runs the search with the field, option and text chosen.
    void btnPesquisaClick();
    //! The statement the search runs and its bound text (for tests).
    virtual std::string ComandoPesquisa(fw::data::Params& params) const;

    fw::web::GroupBox* grpConteudo;
    fw::web::ComboBox* cmbCampo;
    fw::web::Edit* edConteudo;
    fw::web::Button* btnPesquisa;
    fw::web::GroupBox* grpOpcoes;
    fw::web::ComboBox* cmbOpcao;
    fw::web::DBGrid* dbgLista;
    fw::web::Panel* pnBotoes;
    fw::web::Button* btnNovo;
    fw::web::Label* pnRecNo;
    fw::web::Button* btnOk;
    fw::web::Button* btnCancelar;
    std::unique_ptr<fw::data::ClientDataSet> cdsPesquisa;  //!< the page in view of the result; no provider
    std::unique_ptr<fw::data::DataSource> dsPesquisa;

protected:
    //! The column (of the result) a fresh result is sorted by; empty: the
    //! statement's own order.
    virtual std::string Ordem() const = 0;
    //! The text the rows of the search (`params` of ComandoPesquisa) start
    //! with in the chosen field's column: its LIKE pattern's fixed start.
    virtual PrefixoPesquisa Prefixo(const fw::data::Params& params) const;
    //! Sorts every row found by a column of the result.
    void OrdenaLista(const std::string& campo, bool crescente);
    //! Opens the registry of the table with Tag 10; false when it is already
    //! open (or there is none to open).
    virtual bool AbreCadastro() { return false; }
    const PesqEnderecoInfo& Info() const { return m_info; }
    //! The column the chosen field searches.
    const std::string& Coluna() const;
    //! The box takes no more than that column holds.
    void LimitaCaixa();

private:
    void UniFormShow();
    void UniFormClose(fw::web::CloseAction& Action);
    void btnNovoClick();
    void dbgListaDblClick();
    void dbgListaKeyDown(int Key);
    void edConteudoKeyDown(int Key);
    int Usuario() const;

    PesqEnderecoInfo m_info;  //!< what this picker searches
    std::unique_ptr<PesquisaPaginada> m_paginas;  //!< the page in view of cdsPesquisa
};

}  // namespace tolv
