#pragma once
// Table classes of the visit schedule, the recorded visits with their
// purposes, measures and further agents, and the production rows.
// Visit-side rows are keyed within a health unit (CD_UNIDADE).

#include "core/classe_base.h"

namespace tolv {

//! ZQ_AGENDA_VISITA with establishment, agent, origin and unit names.
class TZq_agenda_visita final : public TClasseTabela {
public:
    TZq_agenda_visita();
};

//! ZQ_AGENDA_FINALIDADE; 2 lists the purposes of one schedule entry.
class TZq_agenda_finalidade final : public TClasseTabela {
public:
    TZq_agenda_finalidade();
};

//! ZQ_VISITAS; 3 lists a unit's visits to one establishment. "FB" only.
class TZq_visitas final : public TClasseTabela {
public:
    TZq_visitas();
};

//! ZQ_VISITA_FINALIDADE; 2 lists the purposes of one visit.
class TZq_visita_finalidade final : public TClasseTabela {
public:
    TZq_visita_finalidade();
};

//! ZQ_VISITA_PROVIDENCIA; 2 lists the measures of one visit.
class TZq_visita_providencia final : public TClasseTabela {
public:
    TZq_visita_providencia();
};

//! ZQ_VISITAS_PROF, further agents of a shared visit. "FB" only.
class TZq_Visitas_Prof final : public TClasseTabela {
public:
    TZq_Visitas_Prof();
};

//! ZQ_PRODUCAO; the procedure is joined with an INNER JOIN, so a row whose
//! procedure no longer exists is never listed. 2 lists a visit's
//! production, 3 one entry. "FB" only.
class TZq_producao final : public TClasseTabela {
public:
    TZq_producao();
};

}  // namespace tolv
