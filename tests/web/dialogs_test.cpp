// Handlers that wait on dialogs: answers come back to the handler that
// asked, nested modals resume innermost first, an ended session unwinds them.
#include <gtest/gtest.h>

#include "framework/web/controls.h"
#include "framework/web/test_session.h"

using namespace fw::web;

namespace {

// Both handlers stop in the middle of a call that asks the user something, and go on from there
// once the answer arrives. The label records what they got, so an empty caption means that the
// handler is still waiting.
class ConfirmForm : public Form {
public:
    explicit ConfirmForm(Session& s) : Form(s) {
        SetName("frmConfirm");
        btnExcluir = Add<Button>("Excluir");
        btnExcluir->SetName("btnExcluir");
        btnExcluir->OnClick.Connect(this, &ConfirmForm::btnExcluirClick);
        lblStatus = Add<Label>();
        btnNome = Add<Button>("Nome");
        btnNome->OnClick.Connect(this, &ConfirmForm::btnNomeClick);
    }
    void btnExcluirClick() {
        const int r = GetSession().MessageDialog("Deseja excluir a providência X ?", MessageIcon::Question, mbYesNo);
        lblStatus->SetCaption(r == mrYes ? "excluído" : "mantido");
    }
    void btnNomeClick() {
        auto text = GetSession().InputBox("Nome", "Informe o nome:");
        // Tests whether a text came back at all, not whether it is empty: a cancelled box gives
        // nothing to dereference.
        lblStatus->SetCaption(text ? "nome=" + *text : "cancelado");
    }
    Button* btnExcluir;
    Button* btnNome;
    Label* lblStatus;
};

TEST(Dialogs, ConfirmationReturnsTheAnswerToTheHandler) {
    struct Case {
        int answer;
        const char* status;
    };
    for (const Case& c : {Case{mrYes, "excluído"}, Case{mrNo, "mantido"}}) {
        TestSession s;
        auto& f = s.Open<ConfirmForm>();
        // The click's request ends with 200 while the handler is still inside MessageDialog.
        // Answer is a second request, and it lets that same call return.
        ASSERT_EQ(s.Click(f.btnExcluir), 200);
        EXPECT_TRUE(s.Sent().HasMessage("Deseja excluir a providência X ?"));
        EXPECT_EQ(f.lblStatus->Caption(), "");  // still waiting
        ASSERT_FALSE(s.OpenDialog().is_null());
        EXPECT_EQ(s.OpenDialog()["buttons"], Json::array({"yes", "no"}));
        ASSERT_EQ(s.Answer(c.answer), 200);
        EXPECT_EQ(f.lblStatus->Caption(), c.status);
        // The handler's work after the dialog goes into the answer's response.
        EXPECT_EQ(s.Sent().LastSet(int(f.lblStatus->Id()), "Caption"), c.status);
    }
}

TEST(Dialogs, InputBoxReturnsTextOrNothing) {
    TestSession s;
    auto& f = s.Open<ConfirmForm>();
    // Set before the click, so the box is answered as it opens and the handler has finished when
    // Click returns. The text given along with mrCancel is dropped.
    s.WillAnswer(mrOk, "MARIA");
    s.Click(f.btnNome);
    EXPECT_EQ(f.lblStatus->Caption(), "nome=MARIA");
    s.WillAnswer(mrCancel, "ignored");
    s.Click(f.btnNome);
    EXPECT_EQ(f.lblStatus->Caption(), "cancelado");
}

TEST(Dialogs, AnsweringAClosedDialogAgainIsRefused) {
    TestSession s;
    auto& f = s.Open<ConfirmForm>();
    s.Click(f.btnExcluir);
    // Read while the dialog is open, since the id is needed after the dialog has gone.
    const uint32_t id = s.OpenDialog()["id"];
    ASSERT_EQ(s.Answer(mrYes), 200);
    // Repeats the answer by hand with the opposite result. Had it reached the handler, the label
    // would read "mantido".
    EXPECT_EQ(s.Post({{"component", id}, {"event", "dialog"}, {"params", {{"result", mrNo}}}}), 404);
    EXPECT_EQ(f.lblStatus->Caption(), "excluído");
}

// A handler that went deep (as database reads do) before it waits: the pages
// its waiting stack gives back must not hold any frame it returns through.

[[gnu::noinline]] uint64_t Deep(int depth) {
    volatile unsigned char buffer[16 * 1024];
    for (size_t i = 0; i < sizeof buffer; i += 512) buffer[i] = static_cast<unsigned char>(depth + i);
    uint64_t sum = depth > 0 ? Deep(depth - 1) : 0;
    for (size_t i = 0; i < sizeof buffer; i += 512) sum += buffer[i];
    return sum;
}

class DeepForm : public Form {
public:
    explicit DeepForm(Session& s) : Form(s) {
        btn = Add<Button>("Ir");
        btn->OnClick.Connect(this, &DeepForm::btnClick);
    }
    void btnClick() { results.push_back(Waits(3)); }
    // Calls itself down to level 0, so Waits(3) has four frames of 20 KiB waiting when the dialog
    // opens. On the way back each frame checks its own bytes, and one mismatch makes the whole
    // result false.
    [[gnu::noinline]] bool Waits(int levels) {
        unsigned char mine[20 * 1024];
        // Mixes the level into the pattern, so that one frame's bytes cannot pass for another's.
        for (size_t i = 0; i < sizeof mine; ++i) mine[i] = static_cast<unsigned char>(i * 7 + levels);
        const uint64_t before = Deep(60);  // about 1 MB below this frame, then back
        bool ok = levels > 0 ? Waits(levels - 1)
                             : GetSession().MessageDialog("Continua?", MessageIcon::Question, mbYesNo) == mrYes;
        // Goes just as deep again after the wait: the pages given back must be usable once more
        // and yield the same sum.
        ok = ok && Deep(60) == before;
        for (size_t i = 0; i < sizeof mine; ++i) ok = ok && mine[i] == static_cast<unsigned char>(i * 7 + levels);
        return ok;
    }
    Button* btn;
    std::vector<bool> results;
};

TEST(Dialogs, AWaitingHandlerKeepsItsFramesWhileItsDeeperPagesGoBack) {
    TestSession s;
    auto& f = s.Open<DeepForm>();
    // Three rounds, so that later clicks can run on a stack that an earlier one has used and given
    // back.
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(s.Click(f.btn), 200);
        ASSERT_FALSE(s.OpenDialog().is_null());
        s.App().ReturnFreedMemory();  // the stacks kept for reuse give theirs back meanwhile
        ASSERT_EQ(s.Answer(mrYes), 200);
    }
    EXPECT_EQ(f.results, (std::vector<bool>{true, true, true}));
}

// A chain of modal forms, each opened by a button of the one before.

class ChainForm : public Form {
public:
    // All forms of a chain write to the one log they are given, so its lines show the order in
    // which the waiting handlers resumed.
    ChainForm(Session& s, int level, std::vector<std::string>& log) : Form(s), m_level(level), m_log(log) {
        SetName("frmChain" + std::to_string(level));
        btnAbrir = Add<Button>("Abrir");
        btnAbrir->OnClick.Connect(this, &ChainForm::btnAbrirClick);
        btnOk = Add<Button>("OK");
        // No click handler is needed: the button's modal result closes the form and becomes what
        // ShowModal returns.
        btnOk->SetModalResult(mrOk);
        btnCancelar = Add<Button>("Cancelar");
        btnCancelar->SetModalResult(mrCancel);
    }
    void btnAbrirClick() {
        m_log.push_back("open " + std::to_string(m_level + 1));
        // Stored before ShowModal, which does not return until the child closes. The tests reach
        // the open form through this pointer meanwhile.
        child = &GetSession().CreateForm<ChainForm>(m_level + 1, m_log);
        const int r = child->ShowModal();
        m_log.push_back("back in " + std::to_string(m_level) + " with " + std::to_string(r));
    }
    Button* btnAbrir;
    Button* btnOk;
    Button* btnCancelar;
    ChainForm* child = nullptr;

private:
    int m_level;
    std::vector<std::string>& m_log;
};

TEST(Dialogs, ThreeNestedModalsResumeInnermostFirst) {
    TestSession s;
    std::vector<std::string> log;
    auto& f0 = s.Open<ChainForm>(0, log);
    s.Click(f0.btnAbrir);
    ChainForm* f1 = f0.child;
    ASSERT_NE(f1, nullptr);
    EXPECT_EQ(s.Sent().OfKind("showForm").size(), 1u);
    s.Click(f1->btnAbrir);
    ChainForm* f2 = f1->child;
    s.Click(f2->btnAbrir);
    ChainForm* f3 = f2->child;
    // Three handlers now wait inside one another's forms, and none has logged a "back" line.
    EXPECT_EQ(log, (std::vector<std::string>{"open 1", "open 2", "open 3"}));

    s.Click(f3->btnOk);
    // Form 3 was opened by form 2's handler, so that is the one to resume, with mrOk, which is 1.
    // Cancelling form 2 then gives form 1's handler mrCancel, 2.
    EXPECT_EQ(log.back(), "back in 2 with 1");
    EXPECT_FALSE(f3->Showing());
    EXPECT_EQ(s.Sent().OfKind("closeForm").size(), 1u);
    s.Click(f2->btnCancelar);
    EXPECT_EQ(log.back(), "back in 1 with 2");
    s.Click(f1->btnOk);
    EXPECT_EQ(log, (std::vector<std::string>{"open 1", "open 2", "open 3", "back in 2 with 1", "back in 1 with 2",
                                             "back in 0 with 1"}));
}

TEST(Dialogs, ClosingTheWindowOfAModalFormAnswersCancel) {
    TestSession s;
    std::vector<std::string> log;
    auto& f0 = s.Open<ChainForm>(0, log);
    s.Click(f0.btnAbrir);
    ASSERT_EQ(s.Fire(f0.child, "close"), 200);
    EXPECT_EQ(log.back(), "back in 0 with 2");
}

TEST(Dialogs, AnOuterModalClosedFirstResumesWhenItsOwnFormCloses) {
    // The handler waiting on form 1 resumes as soon as form 1 closes, even
    // while form 2 (opened from form 1) is still waiting.
    TestSession s;
    std::vector<std::string> log;
    auto& f0 = s.Open<ChainForm>(0, log);
    s.Click(f0.btnAbrir);
    s.Click(f0.child->btnAbrir);
    ChainForm* f1 = f0.child;
    // Closes form 1 from the program, without a button, while its own handler still waits on form
    // 2.
    s.Run([&] { f1->SetModalResult(mrOk); });
    EXPECT_EQ(log.back(), "back in 0 with 1");
    // Form 1 is closed by now, yet its object is still used: the test reads its child, and its
    // waiting handler resumes and logs through it.
    s.Click(f1->child->btnOk);
    EXPECT_EQ(log.back(), "back in 1 with 1");
}

// Sets the flag when destroyed, which tells whether the stack of a waiting handler was unwound or
// merely abandoned.
struct Witness {
    explicit Witness(bool& flag) : m_flag(flag) {}
    ~Witness() { m_flag = true; }
    bool& m_flag;
};

TEST(Dialogs, EndingTheSessionUnwindsWaitingHandlers) {
    // Both flags live outside the block, as the witness and the handler write to them through
    // references and the last check comes after the session is destroyed.
    bool unwound = false;
    bool ran_after = false;
    {
        TestSession s;
        auto& f = s.Open<ConfirmForm>();
        f.btnExcluir->OnClick.Clear();
        f.btnExcluir->OnClick.Connect([&] {
            Witness w(unwound);
            f.GetSession().MessageDialog("?", MessageIcon::Question, mbYesNo);
            ran_after = true;
        });
        s.Click(f.btnExcluir);
        EXPECT_FALSE(unwound);
        // Ends the wait without an answer: the handler's locals are destroyed, but MessageDialog
        // does not return to it, so the line after the call is not reached.
        s.Get().End();
        EXPECT_TRUE(unwound);
    }
    EXPECT_FALSE(ran_after);
}

TEST(Dialogs, BlockingOutsideAHandlerIsAnError) {
    TestSession s;
    // Called straight from the test body, where there is no handler to suspend, so it throws
    // instead of waiting.
    EXPECT_THROW(s.Get().MessageDialog("?", MessageIcon::Question, mbYesNo), std::logic_error);
}

}  // namespace
