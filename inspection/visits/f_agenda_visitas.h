#pragma once
// The visit calendar: one month in which every day shows how many visits
// are scheduled (ZQ_AGENDA_VISITA) for a health unit and, optionally, one
// agent. Clicking a day opens that day's schedule as a modal form; when it
// closes the month is counted again.

#include <memory>
#include <string>

#include "framework/data/client_dataset.h"
#include "framework/data/value.h"
#include "framework/web/controls.h"

namespace tolv {

class TfrmAgenda_Visitas : public fw::web::Form {
public:
    explicit TfrmAgenda_Visitas(fw::web::Session& s);
    ~TfrmAgenda_Visitas() override;

    //! The month of this date is counted next.
    fw::data::Date DataMostrada() const { return m_data; }

    // ---- Components (design names) ----
    fw::web::Panel* pnFiltro;
    fw::web::Label* lblUnidade;
    fw::web::Edit* edUnidade;
    fw::web::Button* btnUnidade;
    fw::web::Edit* edNomeUnidade;
    fw::web::Label* lblAgente;
    fw::web::Edit* edAgente;
    fw::web::Button* btnAgente;
    fw::web::Edit* edNomeAgente;
    fw::web::Button* btnCalendario;
    fw::web::Button* btnSair;
    fw::web::MonthCalendar* cdpAgenda;

    //! Day counts: DIA, QTD and the calculated Texto, one row per day of the month.
    std::unique_ptr<fw::data::ClientDataSet> cdsAgenda;

    // ---- Handlers ----
    void UniFormShow();
    void btnUnidadeClick();
    void edUnidadeExit();
    void btnAgenteClick();
    void edAgenteExit();
    void btnCalendarioClick();
    void cdpAgendaMonthChange();
    void cdpAgendaDateClick(const std::string& dia);
    void cdpAgendaEventClick(const std::string& id);
    void btnSairClick();

    //! Counts the shown date's month and rebuilds the events.
    void AtualizaAgenda();
    //! Opens the schedule of a day, then counts again.
    void AbreAgenda(fw::data::Date dia);

private:
    void AtualizaCalendario();

    fw::data::Date m_data;
};

//! The session's instance.
TfrmAgenda_Visitas& frmAgenda_Visitas();
TfrmAgenda_Visitas& frmAgenda_Visitas(fw::web::Session& s);

//! The event title of a day's count: "Nenhum", "1 Visita", "12 Visitas".
std::string TextoQuantidadeVisitas(int64_t qtd);

}  // namespace tolv
