#pragma once
// The documents attached to one establishment: the list, and the attach
// form for a new one, a change or a view; a deletion removes the
// description and the content together. The establishment registry opens
// it with the code in `edEstabelecimento` and the establishment's row in
// `cdsEstab`. Adding, changing and deleting follow the user's rights on
// the establishment register.

#include <functional>
#include <memory>

#include "framework/data/client_dataset.h"
#include "framework/data/data_source.h"
#include "framework/web/controls.h"

namespace tolv {

class TfrmAnexar_Documento;

class TfrmAnexos_Estabelecimento : public fw::web::Form {
public:
    explicit TfrmAnexos_Estabelecimento(fw::web::Session& s);
    ~TfrmAnexos_Estabelecimento() override;

    void btnIncluirClick();
    void btnAlterarClick();
    void btnExcluirClick();
    void btnVisualizarClick();
    void btnBuscaEstabClick();
    void edEstabelecimentoExit();
    //! Reloads the list of the establishment in `cdsEstab`.
    void CarregaLista();

    //! Runs on the attach form the caller set up, just before it is shown
    //! (tests drive it from here).
    std::function<void(TfrmAnexar_Documento&)> AoMostrarAnexo;

    fw::web::GroupBox* grpEstabelecimento;
    fw::web::Edit* edEstabelecimento;
    fw::web::Button* btnBuscaEstab;
    fw::web::Label* lblNomeFantasia;
    fw::web::Panel* pnLista;
    fw::web::DBGrid* dbgLista;
    fw::web::Panel* pnBotoes;
    fw::web::Button* btnIncluir;
    fw::web::Button* btnAlterar;
    fw::web::Button* btnExcluir;
    fw::web::Button* btnVisualizar;
    fw::web::Button* btnFechar;

    std::unique_ptr<fw::data::ClientDataSet> cdsEstab;  //!< the establishment
    std::unique_ptr<fw::data::ClientDataSet> cdsLista;  //!< its attachments

private:
    void UniFormShow();
    void edEstabelecimentoChange();
    void edEstabelecimentoClick();
    void edEstabelecimentoKeyDown(int Key);
    //! Loads the description and content rows of the list's current row.
    void CarregaAnexo();
    //! Shows the attach form; `visualizar` shows it read-only. Returns the
    //! key of the document it saved, null when none was saved.
    fw::data::Value MostraAnexo(bool visualizar);
    //! Reloads the list and makes the document `chave` its current row, so
    //! that its page is the one shown; with none, the row at `posicao`.
    void RecarregaEm(const fw::data::Value& chave, int posicao);
    bool ListaVazia() const;

    std::unique_ptr<fw::data::DataSource> dsLista;
};

//! The session's instance.
TfrmAnexos_Estabelecimento& frmAnexos_Estabelecimento();
TfrmAnexos_Estabelecimento& frmAnexos_Estabelecimento(fw::web::Session& s);

}  // namespace tolv
