#pragma once
// The registry window every simple registry of the module is built on: a
// list page where the user searches and browses the table, an edit page
// with the selected record, the button bar whose states follow the window's
// mode, a record navigator with a counter, the printed listing, and insert,
// change and delete buttons that the user's permissions hide.
//
// A registry describes itself once (`CadastroInfo`: table class, edit
// dataset, fields, texts) and overrides only what it does differently:
//
//   const CadastroInfo kOrigem{
//       .nome = "frmOrigem", .caption = ".: Cadastro de Origens de uma Visita", .acao = "acOrigem",
//       .classe = &Classe<TZq_tbvior>(), .registro = [](Session& s) -> auto& { return *dmTolv(s).cdsOrigem; },
//       .chave = "OR_CODIGO", .descricao = "OR_DESCRI", ...};
//   class TfrmOrigem : public TfrmCadastro {
//   public:
//       explicit TfrmOrigem(Session& s) : TfrmCadastro(s, kOrigem) {}
//   };
//
// Shown with Tag 10 (by a lookup's "Novo" button) a registry that allows it
// starts an insertion at once and closes after a press of Salvar that passes
// the required-field checks.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/lista_paginada.h"
#include "framework/data/client_dataset.h"
#include "framework/data/data_source.h"
#include "framework/data/value.h"
#include "framework/web/controls.h"
#include "reports/listagem_cadastro.h"

namespace tolv {

class TClasse_Base;

//! A data edit of the edit page.
struct CampoCadastro {
    std::string campo;       //!< field of the edit dataset ("PV_CODIGO"); the edit is "dbe" + campo
    std::string rotulo;      //!< caption beside it ("Código")
    int largura = 120;       //!< pixels
    bool chave = false;      //!< the key: typed on Inserir, locked on Alterar
};

//! A column of the list grid (and of the printed listing).
struct ColunaCadastro {
    std::string campo;       //!< "PV_CODIGO"
    std::string titulo;      //!< "Código"
    int largura = 0;         //!< grid pixels; 0 fits
    double largura_mm = 0;   //!< listing millimetres; 0 shares what is left
    bool marca = false;      //!< "S" shown as a ticked box, anything else as an empty one
};

//! A field the save refuses while blank (trimmed), with its message.
struct ObrigatorioCadastro {
    std::string campo;
    std::string mensagem;
};

//! What one registry is: its table, its edit dataset and its texts.
struct CadastroInfo {
    std::string nome;               //!< object name ("frmProvidencias"); its tab is "UniTabSheet" + nome
    std::string caption;            //!< window caption
    std::string acao;               //!< permission action; empty: Inserir, Alterar, Excluir always shown
    const TClasse_Base* classe = nullptr;  //!< statements 0 (all), 1 (shape), 2 (by key) and the search
    //! The edit dataset of the session (a data module's, saved through its provider).
    std::function<fw::data::ClientDataSet&(fw::web::Session&)> registro;
    std::string chave;              //!< key column, the parameter of statement 2
    std::string descricao;          //!< searched, located after a save, named in the deletion question
    int sql_pesquisa = 3;           //!< the search statement; its parameter is named `descricao`
    std::string titulo_detalhes;    //!< title bar of the edit page
    std::vector<CampoCadastro> campos;
    std::string rotulo_pesquisa = "Descrição";
    std::vector<ColunaCadastro> colunas;
    std::vector<ObrigatorioCadastro> obrigatorios;
    std::string pergunta_exclusao;  //!< + the record's description + " ?"
    std::vector<ColunaCadastro> colunas_listagem;  //!< columns of the listing; empty: the grid's
    std::string arquivo_impressao;  //!< print title naming the PDF ("Providencias")
    std::string titulo_listagem;    //!< "Relação de Providências"
    std::string cabecalho_listagem = "CabMunicipio";  //!< header pipeline of the listing
    bool insere_com_tag10 = true;   //!< Tag 10: insert when shown, close once Salvar stored it
    bool ordena = true;             //!< list indexes, title-click sorting and page size on resize
    int linhas_grid = 11;           //!< browser page size at design
    std::string msg_alterar = "Impossivel alterar registro!";
    std::string msg_excluir = "Impossível excluir este registro!";
    //! With a non-zero Tag: Cancelar closes the form, and only a save that
    //! went through closes it (a refused one keeps the edit state).
    bool fecha_com_tag = false;
    //! With fecha_com_tag: a save that went through says so before the form closes.
    bool avisa_ao_fechar = false;
    std::string origem_layout;      //!< its stored default layout replaces the listing; empty: never
    //! The list holds only the page in view, read from the database page by
    //! page; off: every row of a search (a list filtered in memory).
    bool pagina_no_banco = true;
};

//! The registry window. Handlers keep the design's names; registries with
//! more than a code and a description override the virtual steps.
class TfrmCadastro : public fw::web::Form {
public:
    TfrmCadastro(fw::web::Session& s, const CadastroInfo& info);
    ~TfrmCadastro() override;

    const CadastroInfo& Info() const { return m_info; }
    //! The edit dataset (the record selected in the list, or being inserted).
    fw::data::ClientDataSet& Registro() const;
    //! The edit of a field of the edit page, or null.
    fw::web::DBEdit* EditDoCampo(std::string_view campo) const;
    //! The listing as the report module prints it.
    virtual ListagemCadastro Listagem() const;
    //! Every row of the search in the list's order, whatever page is in
    //! view (what the listing prints).
    fw::data::DataPacket ListaInteira();
    //! The indexes the database lacks to read the open search's pages in
    //! its titles' orders (ListaPaginada::IndicesEmFalta); none when the
    //! list is not read page by page.
    std::vector<std::string> IndicesEmFalta();

    // ---- Components (design names) ----
    fw::web::Panel* UniPanel1;        //!< top bar
    fw::web::Button* btnIncluir;
    fw::web::Button* btnAlterar;
    fw::web::Button* btnExcluir;
    fw::web::Button* btnImprimir;
    fw::web::Panel* UniPanel2;        //!< bottom bar
    fw::web::Panel* pnNavegar;
    fw::web::Button* btnPrimeiro;
    fw::web::Button* btnAnterior;
    fw::web::Label* lblRegistro;
    fw::web::Button* btnProximo;
    fw::web::Button* btnUltimo;
    fw::web::Button* btnSalvar;
    fw::web::Button* btnCancelar;
    fw::web::Button* btnSair;
    fw::web::Panel* pnPrincipal;
    fw::web::PageControl* pgcPrincipal;
    fw::web::TabSheet* tsCadastro;
    fw::web::TabSheet* tsVisualizar;
    fw::web::Panel* pnDetalhes;       //!< title bar of the edit page; holds the edits
    fw::web::Label* lblPesquisa;
    fw::web::Edit* edNome;            //!< search box (Tag 3)
    fw::web::Button* btnPesquisa;
    fw::web::DBGrid* dbgLista;
    std::vector<fw::web::DBEdit*> edits;  //!< of the edit page, in the order of `campos`

    // ---- Datasets ----
    fw::data::ClientDataSet* cdsLista;    //!< the search result; no provider
    std::unique_ptr<fw::data::DataSource> dsLista;
    std::unique_ptr<fw::data::DataSource> dsRegistro;  //!< over Registro()

    // ---- Handlers ----
    void UniFormShow();
    void btnPesquisaClick();
    void edNomeKeyDown(int Key);
    void cdsListaAfterOpen();
    void cdsListaAfterScroll();
    void btnPrimeiroClick();
    void btnAnteriorClick();
    void btnProximoClick();
    void btnUltimoClick();
    void dbgListaColumnSort(const std::string& Campo, bool Crescente);
    void dbgListaDblClick();
    void pnPrincipalResize();
    void btnIncluirClick();
    void btnAlterarClick();
    void btnExcluirClick();
    void btnSalvarClick();
    void btnCancelarClick();
    void btnImprimirClick();
    void btnSairClick();
    void UniFormCloseQuery(bool& CanClose);
    //! An edit Salvar can still save.
    bool HasUnsavedChanges() const override;

protected:
    //! A window designed larger than the template: the pages, bars and the
    //! template's anchored controls grow with it, keeping their distances.
    void TamanhoJanela(int largura, int altura);

    // ---- Steps a registry may do differently ----
    //! Runs the search into cdsLista: statement `sql_pesquisa` with
    //! "%" + the text + "%" when there is a text, else statement 0.
    virtual void Pesquisa(const std::string& texto);
    //! Loads the record of a key into the edit dataset (statement 2).
    virtual void CarregaRegistro(const fw::data::Value& chave);
    //! The required-field checks; false (message shown, focus moved) stops the save.
    virtual bool ValidaCampos();
    //! The key Cancelar reloads for a list row's key.
    virtual fw::data::Value ChaveAoCancelar(const fw::data::Value& chave) const { return chave; }
    //! Values a new record starts with, set right after it is appended.
    virtual void NovoRegistro(fw::data::ClientDataSet&) {}
    //! Last changes to a checked record before it is posted and saved.
    virtual void AntesDeGravar(fw::data::ClientDataSet&) {}
    //! The datasets one save applies, in order.
    virtual std::vector<fw::data::ClientDataSet*> DadosParaSalvar();
    //! The edit that takes the focus on Inserir (the key edit when there is one).
    virtual fw::web::Component* FocoInclusao() const;
    //! The edit that takes the focus on Alterar (the first that is not the key).
    virtual fw::web::Component* FocoAlteracao() const;

    //! Inserir or Alterar put the record into edit (the edit page shown).
    virtual void EdicaoIniciada(bool /*inclusao*/) {}
    //! After a save that went through, before the list is searched again.
    virtual void RegistroSalvo() {}
    //! A save went through with the list empty: the search box takes what
    //! finds the saved record (its description).
    virtual void PreparaBuscaDoSalvo(const fw::data::Value& chave, const fw::data::Value& descricao);
    //! After the search that followed a save: the list moves to the saved
    //! record (by its key; when the list's filter leaves it out, searched by
    //! its description; failing that, the edit page still shows it).
    virtual void LocalizaSalvo(const fw::data::Value& chave, const fw::data::Value& descricao);
    //! Excluir: marks the deletion and gives the datasets to apply, in order
    //! (the edit record alone).
    virtual std::vector<fw::data::ClientDataSet*> MarcaExclusao();
    //! Cancelar: drops the edit record's changes.
    virtual void FechaRegistro();
    //! The deletion question: `pergunta_exclusao` + the description + " ?".
    virtual std::string PerguntaExclusao() const;
    //! A check before the deletion question; false (message shown) refuses it.
    virtual bool PodeExcluir() { return true; }
    //! Imprimir: the printed listing of the list.
    virtual void Imprime();
    //! Before Inserir, Alterar and Excluir: a window whose edit dataset is
    //! shared with another one takes it back; false (message shown) stops.
    virtual bool AssumeRegistro() { return true; }

    //! Inserir or Alterar left an edit that Salvar can still save.
    bool EmEdicao() const;
    //! After a refused save: the record the window still edits is put back
    //! in edit (the save posted it), its pending change kept.
    void RetomaEdicao();
    //! Drops the edit: browsing again, the list's record shown (Cancelar
    //! without closing the window).
    void DescartaEdicao();
    //! The user chose to close and drop what was not saved.
    virtual void DescartaAlteracoes();

    //! Runs `sql` (parameters set by `parametros`) into cdsLista. A text no
    //! row can hold finds nothing. When `literal` holds "%" or "_", LIKE took
    //! them as wildcards: only the rows whose `coluna` contains `literal` as
    //! typed are kept. `prefixo`: the text its rows start with, when the
    //! statement's condition says so.
    void AbreLista(const std::string& sql, const std::function<void(fw::data::Params&)>& parametros,
                   const std::string& coluna = {}, const std::string& literal = {}, PrefixoPesquisa prefixo = {});

    //! Runs a step; any failure shows `mensagem` (alert icon) instead, but
    //! a database found unreachable, answered as everywhere (TrataErroComo).
    static void Guarda(const std::string& mensagem, const std::function<void()>& passo);

    //! Moves the list to the row with this key, whatever page holds it;
    //! false when the search does not list it.
    bool LocalizaNaLista(const fw::data::Value& chave);
    //! The current row of the list, 0-based among all its rows; -1 when none.
    int LinhaAtual() const;
    //! A column of a row of the list (0-based among all, as the grid's
    //! selected rows count), on the page in view or not.
    fw::data::Value ValorDaLinha(int linha, std::string_view campo);

private:
    void CriaComponentes();
    void CriaEdicao();
    void CriaLista();
    //! Navigator moves on a list with a current record.
    void Navega(void (fw::data::ClientDataSet::*mover)(), void (ListaPaginada::*paginada)());
    //! The list reads its pages from the database now.
    bool Paginada() const;
    //! The edit dataset holds a record.
    bool TemRegistro() const;

    const CadastroInfo& m_info;
    std::unique_ptr<fw::data::ClientDataSet> m_lista;  //!< cdsLista
    std::unique_ptr<fw::data::ClientDataSet> m_busca;  //!< a search result before its literal check
    std::unique_ptr<ListaPaginada> m_paginas;          //!< with pagina_no_banco
    int m_linha_da_pesquisa = 0;  //!< where the search the button runs opens (0-based)
    bool m_editando = false;  //!< Inserir or Alterar went through; no save or cancel since
};

//! The search parameter of a search text: "%" + the text upper-cased and trimmed + "%".
std::string ParametroPesquisa(const std::string& texto);

}  // namespace tolv
