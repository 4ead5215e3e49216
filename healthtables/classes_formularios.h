#pragma once
// Table classes of the family's configurable forms and small service
// tables: custom fields and their layout, questionnaires, patient calls,
// ticket buttons, messages between users, notifications, files for the
// mobile application and signed referral PDFs.

#include "core/classe_base.h"

namespace tolv {

//! CAMPO_CUSTOMIZADO: custom fields of an origin, also the questions of
//! questionnaires; every statement filters by :ORIGEM.
class TCampo_customizado final : public TClasseTabela {
public:
    TCampo_customizado();
};

//! DESENHO_CAMPO_CUSTOMIZADO: the on-screen layout of custom fields.
class TDesenho_campo_customizado final : public TClasseTabela {
public:
    TDesenho_campo_customizado();
};

//! QUESTIONARIO: questionnaires (and, in the combined lists, scales).
class TQuestionario final : public TClasseTabela {
public:
    TQuestionario();
};

//! CHAMADAS: patient calls shown on the waiting-room panel.
class TChamadas final : public TClasseTabela {
public:
    TChamadas();
};

//! SENHAS_TOTEM: the ticket buttons of a ticket-dispenser kiosk.
class TSenhas_totem final : public TClasseTabela {
public:
    TSenhas_totem();
};

//! RECADO: messages between users.
class TRecado final : public TClasseTabela {
public:
    TRecado();
};

//! NOTIFICACAO: notifications sent out.
class TNotificacao final : public TClasseTabela {
public:
    TNotificacao();
};

//! ARQUIVOS_ANDROID: database files for the mobile application.
class TArquivos_android final : public TClasseTabela {
public:
    TArquivos_android();
};

//! ENCAMINHAMENTO_PDF: signed referral PDFs.
class TEncaminhamento_pdf final : public TClasseTabela {
public:
    TEncaminhamento_pdf();
};

}  // namespace tolv
