// The module's message boxes and dialogs in a test session: answers reach
// the handler that asked, nested modals resume innermost first, texts stay
// texts, the run-time dialog lays out its buttons and calls back once.
#include <gtest/gtest.h>

#include "common/dm_imagens.h"
#include "common/mensagens.h"
#include "framework/web/controls.h"
#include "framework/web/test_session.h"

namespace tolv {
namespace {

using namespace fw::web;

// Both handlers stop inside a module helper until the question is answered and write to lblStatus
// only afterwards, so the label tells a test whether a handler is still waiting or which branch it
// took.
class TfrmPergunta : public Form {
public:
    explicit TfrmPergunta(Session& s) : Form(s) {
        SetName("frmPergunta");
        btnExcluir = Add<Button>("Excluir");
        btnExcluir->OnClick.Connect(this, &TfrmPergunta::btnExcluirClick);
        btnNome = Add<Button>("Nome");
        btnNome->OnClick.Connect(this, &TfrmPergunta::btnNomeClick);
        lblStatus = Add<Label>();
    }
    void btnExcluirClick() {
        // Comparing with mrYes rather than mrNo makes other results, such as the 0 returned
        // outside a session, count as a refusal.
        if (ConfirmaMensagem("Deseja excluir a providência VISITA ?", mtConfirmation, mbYes | mbNo, segundo) != mrYes) {
            lblStatus->SetCaption("mantido");
            return;
        }
        lblStatus->SetCaption("excluído");
        MostraMensagem("Registro excluído!", icInformacao, mbOk);
    }
    // The brackets make an empty answer visible: a cancelled box gives "[]", while a handler that
    // has not finished leaves the label unchanged.
    void btnNomeClick() { lblStatus->SetCaption("[" + CaixaEntradaTexto("Motivo", "Informe o motivo:") + "]"); }

    // Read at the moment of the click, so a test must set it beforehand.
    int segundo = 0;
    Button* btnExcluir;
    Button* btnNome;
    Label* lblStatus;
};

TEST(Mensagens, ConfirmaMensagemGivesTheAnswerToItsHandler) {
    struct Caso {
        int resposta;
        const char* status;
        size_t mensagens;
    };
    for (const Caso& c : {Caso{mrYes, "excluído", 1}, Caso{mrNo, "mantido", 0}}) {
        TestSession s;
        auto& f = s.Open<TfrmPergunta>();
        s.Click(f.btnExcluir);
        const Json dlg = s.OpenDialog();
        ASSERT_FALSE(dlg.is_null());
        EXPECT_EQ(dlg["text"], "Deseja excluir a providência VISITA ?");
        EXPECT_EQ(dlg["icon"], "question");
        EXPECT_EQ(dlg["buttons"], Json::array({"yes", "no"}));
        EXPECT_EQ(dlg["default"], 0);
        // A label that is still empty shows that the handler is suspended in the question and has
        // not run on.
        EXPECT_EQ(f.lblStatus->Caption(), "");
        s.Answer(c.resposta);
        EXPECT_EQ(f.lblStatus->Caption(), c.status);
        EXPECT_EQ(s.Sent().Messages().size(), c.mensagens);
    }
}

TEST(Mensagens, SecondButtonAsDefaultOnlyWhenAsked) {
    // The argument is a flag for the value 1, not a button index: 1 gives default 1, while 0 and 2
    // both give default 0.
    for (int segundo : {0, 1, 2}) {
        TestSession s;
        auto& f = s.Open<TfrmPergunta>();
        f.segundo = segundo;
        s.Click(f.btnExcluir);
        EXPECT_EQ(s.OpenDialog()["default"], segundo == 1 ? 1 : 0) << segundo;
    }
}

TEST(Mensagens, InputBoxReturnsTheTextOnlyWhenConfirmed) {
    TestSession s;
    auto& f = s.Open<TfrmPergunta>();
    // The answer is queued before the click, so the box is answered while the click runs and no
    // separate Answer call is needed.
    s.WillAnswer(mrOk, "linha 1\nlinha 2");
    s.Click(f.btnNome);
    EXPECT_EQ(f.lblStatus->Caption(), "[linha 1\nlinha 2]");
    s.WillAnswer(mrCancel, "digitado");
    s.Click(f.btnNome);
    EXPECT_EQ(f.lblStatus->Caption(), "[]");
}

TEST(Mensagens, MessageTextsTravelAsTextWithTheirLineBreaks) {
    struct Caso {
        const char* texto;
        int icone;
        const char* enviado;
        const char* icone_enviado;
    };
    // Markup is passed on unchanged, except that a <br> in upper or lower case, with or without
    // the slash, becomes a line feed. A lone carriage return becomes one too, so "\r\r" arrives as
    // "\n\n". An icon code outside the known ones, here 5, is sent as "none".
    const Caso casos[] = {
        {"<img src=x onerror=alert(1)>", icErro, "<img src=x onerror=alert(1)>", "error"},
        {"Linha 1<br>Linha 2<BR/>Linha 3", icAlerta, "Linha 1\nLinha 2\nLinha 3", "warning"},
        {"Atenção!!! \r\rFavor informar", icInformacao, "Atenção!!! \n\nFavor informar", "info"},
        {"x", icAjuda, "x", "question"},
        {"sem ícone", 5, "sem ícone", "none"},
    };
    for (const Caso& c : casos) {
        TestSession s;
        s.Run([&] { MostraMensagem(c.texto, c.icone, mbYes | mbNo); });
        const auto boxes = s.Sent().OfKind("message");
        ASSERT_EQ(boxes.size(), 1u) << c.texto;
        EXPECT_EQ(boxes[0]["text"], c.enviado);
        EXPECT_EQ(boxes[0]["icon"], c.icone_enviado);
        EXPECT_EQ(boxes[0]["buttons"], Json::array({"ok"}));  // the buttons asked for are not used
    }
    EXPECT_EQ(ArquivoIcone(icAlerta), "ialert.png");
    EXPECT_EQ(ArquivoIcone(5), "");
}

TEST(Mensagens, NothingHappensOutsideASession) {
    MostraMensagem("x", icErro);
    MostraNotificacao("x", 0);
    // 0 differs from mrYes, which is 6, so a caller that tests for mrYes takes its refusing path
    // here.
    EXPECT_EQ(ConfirmaMensagem("x"), 0);
    EXPECT_EQ(CaixaEntradaTexto("t", "r"), "");
}

TEST(Mensagens, NotificationsByKind) {
    TestSession s;
    s.Run([] {
        MostraNotificacao("Salvo \"ok\" 'sim'", 0, 4000, true, false);
        MostraNotificacao("Falhou", 1);
        MostraNotificacao("Info", 2);
        MostraNotificacao("Log", 3);
        // Kind 7 has no mapping and is dropped, which is why five calls leave four notifications.
        MostraNotificacao("nada", 7);
    });
    const auto n = s.Sent().OfKind("notify");
    ASSERT_EQ(n.size(), 4u);
    EXPECT_EQ(n[0]["text"], "Salvo \"ok\" 'sim'");
    EXPECT_EQ(n[0]["kind"], "success");
    EXPECT_EQ(n[0]["timeout"], 4000);
    EXPECT_EQ(n[0]["clickToClose"], true);
    EXPECT_EQ(n[1]["kind"], "error");
    EXPECT_EQ(n[2]["kind"], "info");
    EXPECT_EQ(n[3]["kind"], "log");
}

// ---- Run-time dialog ------------------------------------------------------------

class TfrmDialogo : public Form {
public:
    explicit TfrmDialogo(Session& s) : Form(s) {
        btnAbrir = Add<Button>("Abrir");
        btnAbrir->OnClick.Connect(this, &TfrmDialogo::btnAbrirClick);
    }
    void btnAbrirClick() {
        // The result reaches the form twice: as the return value and through the callback. The
        // callback captures this, so the form has to outlive the dialog.
        resultado = MostraDialogo("Atenção", "Escolha uma opção", botoes, legendas, tipo, 0,
                                  [this](int r) { chamadas.push_back(r); });
    }
    std::vector<TBotaoDialogo> botoes;
    std::vector<std::string> legendas;
    int tipo = 0;
    int resultado = -1;
    std::vector<int> chamadas;
    Button* btnAbrir;
};

TEST(Mensagens, RunTimeDialogPlacesItsButtons) {
    using B = TBotaoDialogo;
    const int W = TFormDialog::kLarguraPadrao;
    // Three buttons share the width less 20, and the gap is what remains of a third after an
    // 80-wide button. Each left edge is then 10 + i * (80 + gap). With four buttons the dialog
    // grows to 370: 350 / 4 - 80 = 7.5, rounded to 8, giving 10, 98, 186 and 274. One or two
    // buttons are centred instead: 114 + 40 and the middle of 69 to 239 are both 154.
    const int g3 = int(std::nearbyint((W - 20) / 3.0 - 80));
    struct Caso {
        std::vector<B> botoes;
        std::vector<int> lefts;
        int largura;
    };
    const Caso casos[] = {
        {{B::OK}, {114}, W},
        {{B::Sim, B::Nao}, {69, 159}, W},
        {{B::Sim, B::Nao, B::Cancelar}, {10, 90 + g3, 170 + 2 * g3}, W},
        {{B::Sim, B::Nao, B::Cancelar, B::Sair}, {10, 98, 186, 274}, 370},  // g = round(7.5) = 8
    };
    for (const Caso& c : casos) {
        TestSession s;
        auto& f = s.Open<TfrmDialogo>();
        f.botoes = c.botoes;
        s.Click(f.btnAbrir);
        TFormDialog* dlg = nullptr;
        // The click leaves the handler waiting inside MostraDialogo, so the dialog is reached from
        // outside through the id in the latest showForm message.
        s.Run([&] { dlg = dynamic_cast<TFormDialog*>(s.Get().FindById(s.AllSent().OfKind("showForm").back()["id"])); });
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->Width(), c.largura);
        ASSERT_EQ(dlg->botoes.size(), c.lefts.size());
        for (size_t i = 0; i < c.lefts.size(); ++i) EXPECT_EQ(dlg->botoes[i]->Left(), c.lefts[i]) << i;
        s.Click(dlg->botoes.back());
        EXPECT_EQ(f.resultado, ResultadoBotao(c.botoes.back()));
    }
}

TEST(Mensagens, RunTimeDialogCaptionsPictureAndCallback) {
    using B = TBotaoDialogo;
    TestSession s;
    auto& f = s.Open<TfrmDialogo>();
    f.botoes = {B::Sim, B::Nao, B::Repetir};
    // Captions pair with buttons by position and are trimmed. The second is blank and the third is
    // absent, so those two buttons fall back to their own names, "Nao" and "Repetir".
    f.legendas = {"  Gravar ", "   "};
    f.tipo = 9;
    s.Click(f.btnAbrir);
    // The id is kept apart from the pointer because the dialog no longer exists after the click
    // below, and the last lookup must not go through dlg.
    const uint32_t id = s.AllSent().OfKind("showForm").back()["id"];
    auto* dlg = dynamic_cast<TFormDialog*>(s.Get().FindById(id));
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->Name(), "FormDialogRunTime");
    EXPECT_EQ(dlg->botoes[0]->Caption(), "Gravar");
    EXPECT_EQ(dlg->botoes[1]->Caption(), "Nao");
    EXPECT_EQ(dlg->botoes[2]->Caption(), "Repetir");
    EXPECT_TRUE(dlg->Find<Panel>("ImagemFormDialog")->HasCssClass("dlg-warning"));  // type 9: image 4
    EXPECT_EQ(dlg->Find<Memo>("MemoFormDialog")->Text(), "Escolha uma opção");
    EXPECT_TRUE(f.chamadas.empty());
    s.Click(dlg->botoes[1]);
    EXPECT_EQ(f.resultado, mrNo);
    EXPECT_EQ(f.chamadas, std::vector<int>{mrNo});  // once, when the dialog went
    EXPECT_EQ(s.Get().FindById(id), nullptr);
    EXPECT_EQ(ImagemDialogo(2), 0);
    EXPECT_EQ(dmImg().imlDialogos.Icone(ImagemDialogo(1)), "error");
}

// ---- Nested modals through the module's helpers ----------------------------------

class TfrmNivel : public Form {
public:
    // The log is held by reference and shared by the three levels, so it must outlive the forms.
    // That shared list is what makes the order of resumption visible.
    TfrmNivel(Session& s, int nivel, std::vector<std::string>& log) : Form(s), m_nivel(nivel), m_log(log) {
        btnAbrir = Add<Button>("Abrir");
        btnAbrir->OnClick.Connect(this, &TfrmNivel::btnAbrirClick);
        btnOk = Add<Button>("OK");
        btnOk->SetModalResult(mrOk);
    }
    void btnAbrirClick() {
        if (m_nivel == 2) {
            const int r = ConfirmaMensagem("Confirma no nível 2?");
            m_log.push_back("confirmação " + std::to_string(r));
            // Setting the modal result ends this form's own ShowModal, which lets the level 1
            // handler continue with mrOk or mrCancel.
            SetModalResult(r == mrYes ? mrOk : mrCancel);
            return;
        }
        // The child is stored before ShowModal suspends this handler, since the test needs the
        // pointer to click inside the child while the handler waits.
        filho = &GetSession().CreateForm<TfrmNivel>(m_nivel + 1, m_log);
        const int r = filho->ShowModal();
        m_log.push_back("nível " + std::to_string(m_nivel) + " recebeu " + std::to_string(r));
        if (m_nivel == 0) MostraMensagemSimples("Fim", icInformacao);
    }
    TfrmNivel* filho = nullptr;
    Button* btnAbrir;
    Button* btnOk;

private:
    int m_nivel;
    std::vector<std::string>& m_log;
};

TEST(Mensagens, ThreeNestedModalsResumeInnermostFirst) {
    TestSession s;
    std::vector<std::string> log;
    auto& f0 = s.Open<TfrmNivel>(0, log);
    s.Click(f0.btnAbrir);        // modal 1
    s.Click(f0.filho->btnAbrir);  // modal 2
    s.Click(f0.filho->filho->btnAbrir);  // the confirmation
    // Three handlers are suspended at this point, and each one logs only after its wait ends.
    EXPECT_TRUE(log.empty());
    // One answer unwinds two waits: the confirmation returns 6, level 2 closes with mrOk, and
    // level 1 logs the 1 it received. Level 1 itself stays open, so level 0 keeps waiting until
    // the OK click below.
    s.Answer(mrYes);
    EXPECT_EQ(log, (std::vector<std::string>{"confirmação 6", "nível 1 recebeu 1"}));
    s.Click(f0.filho->btnOk);
    EXPECT_EQ(log.back(), "nível 0 recebeu 1");
    EXPECT_TRUE(s.Sent().HasMessage("Fim"));
}

}  // namespace
}  // namespace tolv
