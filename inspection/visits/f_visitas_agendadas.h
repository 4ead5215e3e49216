#pragma once
// The schedule of one day (ZQ_AGENDA_VISITA with its purposes): the visit
// calendar fills the day and the agent and shows it modally. Entries of
// every unit for the day (and agent) are listed, added, changed and, by
// their own unit only, deleted; an entry and its purposes are saved in one
// transaction, the purposes taking the entry's new number.

#include <memory>

#include "framework/data/client_dataset.h"
#include "framework/data/data_source.h"
#include "inspection/forms/f_cadastro_detalhe.h"

namespace tolv {

extern const CadastroInfo kCadastroVisitasAgendadas;

class TfrmVisitas_Agendadas : public TfrmCadastroDetalhe {
public:
    explicit TfrmVisitas_Agendadas(fw::web::Session& s);
    ~TfrmVisitas_Agendadas() override;

    ListagemCadastro Listagem() const override;

    // ---- Header, filled by the calendar ----
    fw::web::Label* lblData;
    fw::web::Edit* edData;       //!< "DD/MM/YYYY"
    fw::web::Label* lblAgenteFiltro;
    fw::web::Edit* edCd_Agente;  //!< may be blank: every agent
    fw::web::Edit* edAgente;

    // ---- Edit page ----
    fw::web::DBDateTimePicker* dtpDT_VISITA;
    fw::web::DBEdit* dbeHR_VISITA;
    fw::web::DBEdit* dbeCD_ESTABELECIMENTO;
    fw::web::Button* btnBuscaEstab;
    fw::web::DBEdit* dbeNOME_FANTASIA;
    fw::web::DBEdit* dbeCD_AGENTE;
    fw::web::Button* btnBuscaAgente;
    fw::web::DBEdit* dbeAGENTE;
    fw::web::DBLookupComboBox* cbOrigem;
    fw::web::Panel* pnFinalidades;
    GradeDetalhe* Finalidades;  //!< cdsAgeFin, the purposes of the entry


    // ---- Handlers ----
    void UniFormShow();
    void btnBuscaEstabClick();
    void btnBuscaAgenteClick();

protected:
    void Pesquisa(const std::string& texto) override;
    bool ValidaCampos() override;
    void NovoRegistro(fw::data::ClientDataSet& registro) override;
    std::vector<fw::data::ClientDataSet*> MarcaExclusao() override;
    fw::web::Component* FocoInclusao() const override;
    fw::web::Component* FocoAlteracao() const override;

private:
    void CriaCabecalho();
    void CriaEdicaoAgenda();
};

//! The session's instance.
TfrmVisitas_Agendadas& frmVisitas_Agendadas();
TfrmVisitas_Agendadas& frmVisitas_Agendadas(fw::web::Session& s);

}  // namespace tolv
