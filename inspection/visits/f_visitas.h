#pragma once
// The visit record (ZQ_VISITAS): one inspection visit with its purposes,
// measures, procedures (each a production entry of the visit's agent) and
// the further agents of a shared visit, saved in one transaction; the
// visits of the current unit listed by code, period, establishment and
// agent; and the visit receipt (origin "COMPVIS").
//
// Opened from the menu as a tab, or by the visit control as an instance of
// its own with Tag 30 for one schedule entry (`Agendamento`): it then
// starts a new visit from the entry and closes after Cancelar or a save
// that went through; the entry is marked recorded in that same save.

#include <memory>

#include "common/controles_quorvant.h"
#include "framework/data/data_source.h"
#include "framework/report/report.h"
#include "inspection/forms/barra_pesquisa.h"
#include "inspection/forms/f_cadastro_detalhe.h"

namespace tolv {

class Tdm;

extern const CadastroInfo kCadastroVisitas;

class TfrmVisitas : public TfrmCadastroDetalhe, public FiltroVisitas {
public:
    explicit TfrmVisitas(fw::web::Session& s);
    ~TfrmVisitas() override;

    //! With Tag 30: the visit control's list, whose current row is the entry.
    const fw::data::ClientDataSet* Agendamento = nullptr;

    // Search bar: edNumero, edData1, edData2, edEstab, btnEstab, edAgente, btnAgente (FiltroVisitas).

    // ---- Top bar ----
    fw::web::Button* btnAnexar;
    fw::web::Button* btnLayout;

    // ---- Edit page ----
    fw::web::PageControl* pgcDetalhes;
    fw::web::TabSheet* tsDados;
    fw::web::TabSheet* tsCompartilhada;
    fw::web::TabSheet* tsRelatorio;
    fw::web::TabSheet* tsProvidencias;
    fw::web::TabSheet* tsConsideracoes;
    fw::web::DBDateTimePicker* dtpDT_VISITA;
    fw::web::DBDateTimePicker* dtpHR_VISITA;
    fw::web::DBLookupComboBox* cbOrigem;
    fw::web::DBEdit* dbeCD_AGENTE;
    fw::web::Button* btnBuscaAgente;
    fw::web::DBEdit* dbeAGENTE;
    fw::web::DBEdit* dbeCD_ESTABELECIMENTO;
    fw::web::Button* btnBuscaEstab;
    fw::web::DBEdit* dbeNOME_FANTASIA;
    fw::web::DBCheckBox* chkCompartilhada;
    fw::web::DBMemo* dbmRELATO;
    fw::web::DBMemo* dbmCONSIDERACOES;
    TUniQuorvantDBComboBox* cbConclusao;  //!< FLG_CONCLUSAO 1..5
    TUniQuorvantDBComboBox* cbRisco;      //!< FLG_RISCO 1..3
    fw::web::DBEdit* dbePRAZO_ADEQUACAO;

    GradeDetalhe* Procedimentos;  //!< cdsVisProd: production rows of the visit
    GradeDetalhe* Providencias;   //!< cdsVisProv
    GradeDetalhe* Finalidades;    //!< cdsVisFin
    GradeDetalhe* Agentes;        //!< cdsVisProf: further agents of a shared visit


    // ---- Photo page (cdsFotoAnexo: their rows of DOCUMENTO_ANEXO; cdsFotoImagem: ANEXOS) ----
    //! The page's own: what it holds pending stays whatever another screen
    //! does with the session's attachment datasets meanwhile.
    std::unique_ptr<fw::data::ClientDataSet> cdsFotoAnexo, cdsFotoImagem;
    fw::web::TabSheet* tsFotos;
    fw::web::Edit* edFotoVisita;
    fw::web::Edit* edFotoEstab;
    fw::web::Button* btnVoltarVisitas;
    fw::web::FileUpload* btnAdicionarImagem;
    fw::web::Button* btnRemoverImagem;
    fw::web::DBGrid* dbgFotos;
    fw::web::Image* imgFoto;
    fw::web::DBCheckBox* chkAjustar;
    fw::web::DBCheckBox* chkCentralizar;
    //! The uploaded photo's copy in the session's cache folder.
    std::string _ArquivoUpload;

    // ---- Receipt ----
    std::unique_ptr<fw::report::Report> repVisita;
    std::unique_ptr<fw::data::ClientDataSet> cdsImpVisita, cdsImpEstab, cdsImpFinalidade, cdsImpProc, cdsImpVisProf,
        cdsImpProv;

    // ---- Handlers ----
    void UniFormShowVisitas();
    void edNumeroKeyDown(int Key);
    void btnEstabClick();
    void btnAgenteClick();
    void btnBuscaAgenteClick();
    void btnBuscaEstabClick();
    void chkCompartilhadaClick();
    void btnImprimirVisitaClick();
    void btnLayoutClick();
    void btnAnexarClick();
    //! A photo came in (the upload's event, also reachable by tests).
    void FotoRecebida(const std::string& nome, const std::string& caminho);
    void btnRemoverImagemClick();
    void btnVoltarVisitasClick();
    //! An edit, or photos added or removed and not yet applied.
    bool HasUnsavedChanges() const override;

protected:
    //! Also drops the photo page's pending changes and leaves it.
    void DescartaAlteracoes() override;
    void Pesquisa(const std::string& texto) override;
    void CarregaRegistro(const fw::data::Value& chave) override;
    void NovoRegistro(fw::data::ClientDataSet& registro) override;
    bool ValidaCampos() override;
    void AntesDeGravar(fw::data::ClientDataSet& registro) override;
    void PreparaBuscaDoSalvo(const fw::data::Value& chave, const fw::data::Value& descricao) override;
    void LocalizaSalvo(const fw::data::Value& chave, const fw::data::Value& descricao) override;
    fw::web::Component* FocoInclusao() const override;
    fw::web::Component* FocoAlteracao() const override;

private:
    void CriaPesquisa();
    void CriaEdicaoVisita();
    void CriaDetalhes();
    void CriaImpressao();
    void CriaFotos();
    //! Loads the photos of the list's current visit into the page's datasets.
    void CarregaFotos();
    //! Applies pending photo changes, descriptions first.
    void GravaFotos();
    //! Photos added or removed and not yet applied.
    bool FotosPendentes() const;
    //! From the photo page back to the list.
    void VoltaDasFotos();
    //! The current photo in the viewer, stretched and centred as its row says.
    void MostraFoto();
    //! The launch from the visit control: a new visit from the entry.
    void LancaAgendamento();
    //! Fills the print datasets for a visit (0: each with its columns and no rows);
    //! the establishment is the printed visit's, else `cd_estabelecimento`.
    void AbreImpressao(const fw::data::Value& cd_visita, const fw::data::Value& cd_estabelecimento);

    fw::report::Layout m_modelo;  //!< the receipt's design-time template
    std::unique_ptr<fw::data::DataSource> dsImagem;
    fw::data::Connection m_fotoObservada;
    std::vector<std::unique_ptr<fw::report::Pipeline>> m_pipelines;
};

//! A visit's photos: its rows of DOCUMENTO_ANEXO into `anexos` and their
//! contents (ANEXOS, photo database) into `fotos`, read through `d`'s runners.
void CarregaFotosVisita(Tdm& d, fw::data::ClientDataSet& anexos, fw::data::ClientDataSet& fotos,
                        const fw::data::Value& unidade, const fw::data::Value& visita);

//! The session's instance (the tab's).
TfrmVisitas& frmVisitas();
TfrmVisitas& frmVisitas(fw::web::Session& s);

}  // namespace tolv
