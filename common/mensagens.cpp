/*
 * Shows messages, questions, text prompts, run-time dialogs and timed notices to the user of the
 * current session. Each function that shows something gets its session from Session::Current(),
 * directly or through another function here; without one it shows nothing and returns 0 or an
 * empty text where it has a result. Message texts go through TextoMensagem, which turns HTML line
 * breaks into newlines, but MostraDialogo hands its text to the memo as it comes. MostraDialogo
 * builds a TFormDialog, which reports the result to the callback when it is destroyed.
 */
#include "common/mensagens.h"

#include <cmath>

#include "common/dm_imagens.h"
#include "framework/web/components/button.h"
#include "framework/web/components/edit.h"
#include "framework/web/components/form.h"
#include "framework/web/components/panel.h"
#include "framework/util/text.h"

namespace tolv {

using fw::web::MessageIcon;
using fw::web::Session;

namespace {

MessageIcon IconeDoCodigo(int Icone) {
    switch (Icone) {
        case icAlerta: return MessageIcon::Warning;
        case icErro: return MessageIcon::Error;
        case icInformacao: return MessageIcon::Information;
        case icAjuda: return MessageIcon::Question;
        default: return MessageIcon::None;
    }
}

MessageIcon IconeDoTipo(TMsgDlgType Tipo) {
    switch (Tipo) {
        case mtWarning: return MessageIcon::Warning;
        case mtError: return MessageIcon::Error;
        case mtInformation: return MessageIcon::Information;
        case mtConfirmation: return MessageIcon::Question;
        case mtCustom: break;
    }
    return MessageIcon::None;
}

// Sets `fim` to the position just after ">" and only when it returns true; otherwise the caller's
// value stays.
bool ComecaBr(std::string_view t, size_t i, size_t& fim) {
    // "<br>", "<br/>", "<br />", any case.
    if (i + 3 >= t.size() || t[i] != '<') return false;
    // Setting bit 0x20 folds "B" and "R" to lower case.
    if ((t[i + 1] | 0x20) != 'b' || (t[i + 2] | 0x20) != 'r') return false;
    size_t j = i + 3;
    while (j < t.size() && t[j] == ' ') ++j;
    if (j < t.size() && t[j] == '/') ++j;
    if (j < t.size() && t[j] == '>') {
        fim = j + 1;
        return true;
    }
    return false;
}

}  // namespace

std::string ArquivoIcone(int Icone) {
    switch (Icone) {
        case icAlerta: return "ialert.png";
        case icErro: return "ierro.png";
        case icInformacao: return "iinfo.png";
        case icAjuda: return "ihelp.png";
        default: return "";
    }
}

// "\r\n" and a lone "\r" each become one newline: "a<BR />b\r\nc" gives "a\nb\nc". Other tags are
// copied unchanged.
std::string TextoMensagem(std::string_view Texto) {
    std::string out;
    out.reserve(Texto.size());
    for (size_t i = 0; i < Texto.size();) {
        size_t fim = 0;
        if (ComecaBr(Texto, i, fim)) {
            out += '\n';
            i = fim;
        } else if (Texto[i] == '\r') {
            out += '\n';
            i += (i + 1 < Texto.size() && Texto[i + 1] == '\n') ? 2 : 1;
        } else {
            out += Texto[i++];
        }
    }
    return out;
}

// The buttons argument is accepted but has no effect.
void MostraMensagem(std::string_view Texto, int Icone, TMsgDlgButtons) { MostraMensagemSimples(Texto, Icone); }

void MostraMensagemSimples(std::string_view Texto, int Icone) {
    Session* s = Session::Current();
    if (!s) return;
    s->ShowMessage(TextoMensagem(Texto), IconeDoCodigo(Icone));
}

bool ConfirmaDescarte(const fw::web::Form& Formulario) {
    if (!Formulario.HasUnsavedChanges()) return true;
    // Only mrYes allows the discard; any other result counts as a refusal.
    return ConfirmaMensagem("Há alterações não salvas nesta tela. Deseja fechá-la e descartar as alterações?",
                            mtConfirmation, mbYes | mbNo) == fw::web::mrYes;
}

int ConfirmaMensagem(std::string_view Texto, TMsgDlgType Tipo, TMsgDlgButtons Botoes, int SegundoPadrao) {
    Session* s = Session::Current();
    if (!s) return 0;
    // Only a SegundoPadrao of exactly 1 is passed on as 1; any other number, 2 included, becomes
    // 0.
    return s->MessageDialog(TextoMensagem(Texto), IconeDoTipo(Tipo), Botoes, SegundoPadrao == 1 ? 1 : 0);
}

std::string CaixaEntradaTexto(std::string_view Titulo, std::string_view Rotulo) {
    Session* s = Session::Current();
    if (!s) return "";
    // No session, no value from the box and an empty entry all come back as "", so the caller
    // cannot tell them apart.
    return s->InputBox(std::string(Titulo), std::string(Rotulo), "", true).value_or("");
}

// ---- Run-time dialog ----------------------------------------------------------

std::string LegendaBotao(TBotaoDialogo b) {
    // Indexed by the enumerator's value, so this table and kResultados must both follow the order
    // of TBotaoDialogo: entry 3 is "Repetir" here and mrRetry there. A new button needs an entry
    // in both.
    static const char* const kLegendas[] = {"Sim", "Nao", "OK", "Repetir", "Cancelar", "Abortar", "Ignorar", "Sair"};
    return kLegendas[static_cast<int>(b)];
}

int ResultadoBotao(TBotaoDialogo b) {
    static const int kResultados[] = {fw::web::mrYes,   fw::web::mrNo,    fw::web::mrOk,     fw::web::mrRetry,
                                      fw::web::mrCancel, fw::web::mrAbort, fw::web::mrIgnore, fw::web::mrClose};
    return kResultados[static_cast<int>(b)];
}

// Maps a dialog type to its index in imlDialogos. Types outside 0 to 6 get image 4, the same as
// type 0.
int ImagemDialogo(int Tipo) {
    switch (Tipo) {
        case 2: return 0;
        case 6: return 1;
        case 1: return 2;
        case 3: return 3;
        case 0: return 4;
        case 4: return 5;
        case 5: return 6;
        default: return 4;
    }
}

TFormDialog::TFormDialog(Session& s) : Form(s) { SetWidth(kLarguraPadrao); }

TFormDialog::~TFormDialog() {
    // The callback gets the final modal result. It must not throw, because an exception leaving a
    // destructor ends the program.
    if (callback) callback(ModalResult());
}

int MostraDialogo(std::string_view Titulo, std::string_view Texto, const std::vector<TBotaoDialogo>& Botoes,
                  const std::vector<std::string>& Legendas, int Tipo, int Tag, TDialogCallback Callback) {
    Session* s = Session::Current();
    if (!s) return 0;
    auto& f = s->CreateForm<TFormDialog>();
    f.callback = std::move(Callback);
    f.SetCaption(std::string(Titulo));
    f.SetBorderStyle(fw::web::BorderStyle::Single);
    f.SetColor(0xDBDBDB);
    f.SetTag(Tag);
    f.SetName("FormDialogRunTime");
    // Closing the dialog frees the form, and that is what runs the callback, so `f` and its
    // controls are not to be used after ShowModal.
    f.SetFreeOnClose(true);
    fw::web::KeyNavigation teclas;  // Enter to the next control, Up to the previous one
    teclas.enabled = true;
    f.SetKeyNavigation(teclas);
    const int n = int(Botoes.size());
    // Beyond three buttons the form widens by 90 for each: four give 370.
    if (n > 3) f.SetWidth(90 * n + 10);
    f.SetHeight(230);

    auto* imagem = f.Add<fw::web::Panel>();
    imagem->SetName("ImagemFormDialog");
    imagem->SetBounds(5, 10, 32, 32);
    imagem->SetColor(0xFFFFFF);
    imagem->SetCssClass("imagem-dialogo dlg-" + dmImg().imlDialogos.Icone(ImagemDialogo(Tipo)));

    auto* memo = f.Add<fw::web::Memo>(std::string(Texto));
    memo->SetName("MemoFormDialog");
    memo->SetBounds(48, 20, 250, 145);
    memo->SetReadOnly(true);
    memo->SetColor(0xDBDBDB);
    memo->SetCssClass("memo-dialogo");

    // The gap between buttons 80 wide, used from three buttons on. With four, (370 - 20) / 4 - 80
    // is 7.5, rounded to 8, so they stand at 10, 98, 186 and 274. The test on n avoids a division
    // by zero.
    const int g = n > 0 ? int(std::nearbyint(double(f.Width() - 20) / n - 80)) : 0;
    int left = 0;
    for (int i = 0; i < n; ++i) {
        if (n == 1)
            left = 114;
        else if (n == 2)
            left = i == 0 ? 69 : 159;
        else
            left = i == 0 ? 10 : left + 80 + g;
        // Legendas may be shorter than Botoes; a missing or blank caption falls back to the
        // button's standard one.
        const std::string legenda = i < int(Legendas.size()) ? fw::util::TrimBlanks(Legendas[size_t(i)]) : "";
        auto* b = f.Add<fw::web::Button>(legenda.empty() ? LegendaBotao(Botoes[size_t(i)]) : legenda);
        b->SetBounds(left, 170, 80, 24);
        b->SetScreenMask("Processando...");
        b->SetModalResult(ResultadoBotao(Botoes[size_t(i)]));
        f.botoes.push_back(b);
    }
    memo->SetFocus();
    return f.ShowModal();
}

// ---- Alerts and notifications -------------------------------------------------

void MostraAlerta(std::string_view Titulo, std::string_view Texto, int TempoMs, int, int Tipo) {
    Session* s = Session::Current();
    if (!s) return;
    const std::string texto = TextoMensagem(Texto);
    // A positive time gives a notice that goes by itself; zero or less gives a message box
    // instead. The two tables below are both indexed by Tipo, 0 to 4.
    if (TempoMs > 0) {
        const fw::web::NotifyKind kinds[] = {fw::web::NotifyKind::Info, fw::web::NotifyKind::Error,
                                             fw::web::NotifyKind::Info, fw::web::NotifyKind::Info,
                                             fw::web::NotifyKind::Success};
        const auto kind = Tipo >= 0 && Tipo <= 4 ? kinds[Tipo] : fw::web::NotifyKind::Log;
        const std::string titulo(Titulo);
        // The notice is given a single text, so a title goes in as its first line.
        s->Notify(titulo.empty() ? texto : titulo + "\n" + texto, kind, TempoMs);
        return;
    }
    const MessageIcon icons[] = {MessageIcon::Warning, MessageIcon::Error, MessageIcon::Information,
                                 MessageIcon::Question, MessageIcon::Information};
    s->ShowMessage(texto, Tipo >= 0 && Tipo <= 4 ? icons[Tipo] : MessageIcon::None, std::string(Titulo));
}

void MostraNotificacao(std::string_view Mensagem, int Tipo, int Tempo, bool ClicaFecha, bool EsperaMover) {
    Session* s = Session::Current();
    if (!s) return;
    fw::web::NotifyKind kind;
    // These numbers are not those of MostraAlerta: 0 is a success here but information there. An
    // unknown type shows nothing, whereas MostraAlerta falls back to the Log kind.
    switch (Tipo) {
        case 0: kind = fw::web::NotifyKind::Success; break;
        case 1: kind = fw::web::NotifyKind::Error; break;
        case 2: kind = fw::web::NotifyKind::Info; break;
        case 3: kind = fw::web::NotifyKind::Log; break;
        default: return;
    }
    s->Notify(TextoMensagem(Mensagem), kind, Tempo, ClicaFecha, EsperaMover);
}

}  // namespace tolv
