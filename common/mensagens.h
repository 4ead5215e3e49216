#pragma once
// The module's message boxes, questions, input box, run-time dialog and
// browser notifications. Each acts on the session of the running event and
// does nothing without one. Texts travel as data: the browser shows them as
// text, with their line breaks ("<br>" included, which callers use for one).

#include <functional>
#include <string>
#include <vector>

#include "framework/web/components/button.h"
#include "framework/web/components/form.h"
#include "framework/web/session.h"

namespace tolv {

//! Kinds of message dialog.
enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

//! Buttons of a message dialog (combinable), as the framework numbers them.
using TMsgDlgButtons = int;
using fw::web::mbYes;
using fw::web::mbNo;
using fw::web::mbOk;
using fw::web::mbCancel;
using fw::web::mbAbort;
using fw::web::mbRetry;
using fw::web::mbIgnore;
using fw::web::mbClose;

//! Message icon codes of MostraMensagem.
enum IconeMensagem : int { icAlerta = 0, icErro = 1, icInformacao = 2, icAjuda = 3 };

//! The picture of an icon code ("ialert.png", ...; "" for an unknown code).
std::string ArquivoIcone(int Icone);
//! The text as the browser shows it: "<br>" tags and carriage returns become line feeds.
std::string TextoMensagem(std::string_view Texto);

//! Message box with one confirmation button; `Botoes` is accepted and never used.
void MostraMensagem(std::string_view Texto, int Icone, TMsgDlgButtons Botoes = mbOk);
void MostraMensagemSimples(std::string_view Texto, int Icone);

//! Modal question; returns the modal result of the button pressed (6 for
//! yes), 0 without a session. `SegundoPadrao` 1 makes the second button the
//! default of this box only.
int ConfirmaMensagem(std::string_view Texto, TMsgDlgType Tipo = mtConfirmation, TMsgDlgButtons Botoes = mbYes | mbNo,
                     int SegundoPadrao = 0);

//! Before a form closes from outside: true when it holds no unsaved changes
//! or the user chose to drop them.
bool ConfirmaDescarte(const fw::web::Form& Formulario);

//! Modal box with a caption, a label and a text area: the typed text when
//! confirmed, else "".
std::string CaixaEntradaTexto(std::string_view Titulo, std::string_view Rotulo);

//! Buttons of the run-time dialog.
enum class TBotaoDialogo : unsigned char { Sim, Nao, OK, Repetir, Cancelar, Abortar, Ignorar, Sair };
//! Default caption and modal result of a dialog button.
std::string LegendaBotao(TBotaoDialogo b);
int ResultadoBotao(TBotaoDialogo b);
//! Index in dmImg().imlDialogos of a dialog picture type.
int ImagemDialogo(int Tipo);

using TDialogCallback = std::function<void(int modal_result)>;

//! The run-time dialog: picture, text and a row of buttons; it calls its
//! callback with the modal result when it is destroyed.
class TFormDialog : public fw::web::Form {
public:
    static constexpr int kLarguraPadrao = 320;  //!< width of a dialog of up to three buttons

    explicit TFormDialog(fw::web::Session& s);
    ~TFormDialog() override;

    TDialogCallback callback;
    std::vector<fw::web::Button*> botoes;  //!< in the order given
};

//! Builds and shows the run-time dialog modally; returns its modal result.
//! Legend i, when present and not blank, replaces button i's caption.
int MostraDialogo(std::string_view Titulo, std::string_view Texto, const std::vector<TBotaoDialogo>& Botoes,
                  const std::vector<std::string>& Legendas, int Tipo, int Tag = 0, TDialogCallback Callback = {});

//! Alert: timed (no buttons) when TempoMs > 0; Tipo 0 warning, 1 error,
//! 2 information, 3 question, 4 success.
void MostraAlerta(std::string_view Titulo, std::string_view Texto, int TempoMs, int Largura, int Tipo);

//! Browser notification: Tipo 0 success, 1 error, 2 information, 3 plain;
//! any other shows nothing.
void MostraNotificacao(std::string_view Mensagem, int Tipo, int Tempo = 2500, bool ClicaFecha = false,
                       bool EsperaMover = false);

}  // namespace tolv
