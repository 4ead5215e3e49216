#pragma once
// The visit control: schedule entries listed by period, establishment,
// agent and whether their visit was recorded; the blank visit form of an
// entry printed for the agent to fill in on site; and the recording of an
// entry's visit, launched as a modal visit record of its own that marks
// the entry recorded when its visit is saved.

#include <memory>

#include "framework/data/client_dataset.h"
#include "framework/data/data_source.h"
#include "framework/report/report.h"
#include "framework/web/controls.h"

namespace tolv {

class TfrmControle_Visitas : public fw::web::Form {
public:
    explicit TfrmControle_Visitas(fw::web::Session& s);
    ~TfrmControle_Visitas() override;

    // ---- Components (design names) ----
    fw::web::Panel* pnFiltro;
    fw::web::DateTimePicker* edData1;
    fw::web::DateTimePicker* edData2;
    fw::web::Edit* edEstabelecimento;
    fw::web::Button* btnEstabelecimento;
    fw::web::Edit* edAgente;
    fw::web::Button* btnAgente;
    fw::web::ComboBox* cbLancado;  //!< "Não", "Sim", "Todos"
    fw::web::Button* btnPesquisa;
    fw::web::DBGrid* dbgLista;
    fw::web::Panel* pnBotoes;
    fw::web::Panel* pnNavegar;
    fw::web::Button* btnPrimeiro;
    fw::web::Button* btnAnterior;
    fw::web::Label* lblRegistro;
    fw::web::Button* btnProximo;
    fw::web::Button* btnUltimo;
    fw::web::Button* btnLancar;
    fw::web::Button* btnEmitir;
    fw::web::Button* btnLayout;
    fw::web::Button* btnSair;

    std::unique_ptr<fw::data::ClientDataSet> cdsLista;  //!< the schedule entries found
    std::unique_ptr<fw::data::DataSource> dsLista;
    std::unique_ptr<fw::data::ClientDataSet> cdsEstab;       //!< print: the entry's establishment
    std::unique_ptr<fw::data::ClientDataSet> cdsFinalidade;  //!< print: the entry's purposes
    std::unique_ptr<fw::report::Report> repFormulario;       //!< the blank visit form ("VISFORM")

    // ---- Handlers ----
    void UniFormShow();
    void btnPesquisaClick();
    void cdsListaAfterScroll();
    void btnLancarClick();
    void btnEmitirClick();
    void btnLayoutClick();
    void btnEstabelecimentoClick();
    void btnAgenteClick();
    void btnSairClick();

private:
    void CriaComponentes();

    fw::report::Layout m_modelo;  //!< the design-time template, copied at show
    std::unique_ptr<fw::report::Pipeline> m_ppEstab, m_ppFinalidade;
};

//! The session's instance.
TfrmControle_Visitas& frmControle_Visitas();
TfrmControle_Visitas& frmControle_Visitas(fw::web::Session& s);

}  // namespace tolv
