// The event protocol: values typed in the browser, rendering of changes,
// and posts that are refused without changing anything.
#include <gtest/gtest.h>

#include <algorithm>

#include "framework/web/controls.h"
#include "framework/web/json_text.h"
#include "framework/web/test_session.h"

using namespace fw::web;

namespace {

// The two boxes differ on purpose: edNome changes what is typed into upper case and has a change
// handler, edObs does neither. The counters and saved record what the handlers did and which text
// they saw when they ran.
class EditForm : public Form {
public:
    explicit EditForm(Session& s) : Form(s) {
        SetName("frmEdit");
        edNome = Add<Edit>();
        edNome->SetName("edNome");
        edNome->SetCharCase(CharCase::Upper);
        edNome->OnChange.Connect(this, &EditForm::edNomeChange);
        edObs = Add<Edit>();
        btnSalvar = Add<Button>("Salvar");
        btnSalvar->OnClick.Connect(this, &EditForm::btnSalvarClick);
    }
    void edNomeChange() { ++changes; }
    void btnSalvarClick() {
        ++clicks;
        // Copied inside the handler, which proves that posted values are stored before the event
        // runs.
        saved = edNome->Text();
    }
    Edit* edNome;
    Edit* edObs;
    Button* btnSalvar;
    int changes = 0;
    int clicks = 0;
    std::string saved;
};

TEST(Protocol, FirstRenderCreatesEverythingThenOnlyChanges) {
    TestSession s;
    auto& f = s.Open<EditForm>();
    const auto creates = s.Sent().OfKind("create");
    // Stops the test when the count is off, as the lines below index into the list.
    ASSERT_EQ(creates.size(), 4u);  // the form and its three children, parent first
    EXPECT_EQ(creates[0]["kind"], "form");
    EXPECT_EQ(creates[1]["parent"], f.Id());
    EXPECT_EQ(creates[1]["props"]["Name"], "edNome");
    // The browser is told which events have a handler; edNome lists change because the constructor
    // connected one.
    EXPECT_EQ(creates[1]["props"]["Listen"], Json::array({"change"}));
    EXPECT_FALSE(creates[2]["props"].contains("Visible"));  // defaults are not sent
    EXPECT_EQ(s.Sent().OfKind("showForm").size(), 1u);

    s.Run([&] { f.edObs->SetText("x"); });
    ASSERT_EQ(s.Sent().Size(), 1u);
    // The whole command is compared, so an extra property in it would fail the test too.
    EXPECT_EQ(s.Sent().Items()[0], (Json{{"op", "set"}, {"id", f.edObs->Id()}, {"props", {{"Text", "x"}}}}));
    // Running nothing must send nothing, which shows that the earlier change was not kept as
    // pending.
    s.Run([] {});
    EXPECT_TRUE(s.Sent().Empty());
}

TEST(Protocol, TypedValuesArriveWithoutChangeEventsAndAreNotEchoed) {
    TestSession s;
    auto& f = s.Open<EditForm>();
    s.Type(f.edObs, "livre");
    s.Type(f.edNome, "joão");
    ASSERT_EQ(s.Click(f.btnSalvar), 200);
    EXPECT_EQ(f.saved, "JOÃO");
    // A value that comes along with a click is stored silently; the change handler waits for a
    // change event of its own.
    EXPECT_EQ(f.changes, 0);
    EXPECT_EQ(f.clicks, 1);
    // The upper-cased text goes back; the untouched one does not.
    EXPECT_EQ(s.Sent().LastSet(int(f.edNome->Id()), "Text"), "JOÃO");
    EXPECT_TRUE(s.Sent().LastSet(int(f.edObs->Id()), "Text").is_null());

    // A change event runs its handler once.
    s.Type(f.edNome, "ana");
    // The post carries "ana" and names the change event, yet the count goes up by one, not once
    // for the value and again for the event.
    s.Fire(f.edNome, "change");
    EXPECT_EQ(f.changes, 1);
    // Setting from code fires, unless told not to.
    s.Run([&] {
        f.edNome->SetText("b");
        f.edNome->SetText("c", Fire::No);
    });
    // One from the browser's event and one from SetText("b"); the call with Fire::No adds nothing.
    EXPECT_EQ(f.changes, 2);
}

TEST(Protocol, TypedTextsAreCutAtTheBoxesLengthOnTheServerToo) {
    TestSession s;
    auto& f = s.Open<EditForm>();
    s.Run([&] { f.edObs->SetMaxLength(4); });
    // A request past the browser's box: cut at a character, never inside one.
    const struct {
        // The limit counts characters: "ãéíõú" takes ten bytes in UTF-8 and keeps four characters
        // in eight, where a limit of four bytes would leave "ãé".
        std::string typed, kept;
    } casos[] = {{"abcdef", "abcd"}, {"ãéíõú", "ãéíõ"}, {"ab", "ab"}, {std::string(100000, 'x'), "xxxx"}};
    for (const auto& c : casos) {
        s.Type(f.edObs, c.typed);
        ASSERT_EQ(s.Click(f.btnSalvar), 200);
        EXPECT_EQ(f.edObs->Text(), c.kept);
    }
    // Texts the program sets itself are its own business.
    s.Run([&] { f.edObs->SetText("longo demais"); });
    EXPECT_EQ(f.edObs->Text(), "longo demais");
}

TEST(Protocol, BadPostsAreRefusedAndChangeNothing) {
    TestSession s;
    auto& f = s.Open<EditForm>();
    // Components are named by number in the post, but keys of a JSON object are strings, so values
    // need the id as text.
    const std::string id = std::to_string(f.edNome->Id());
    struct Case {
        const char* what;
        Json body;
        int status;
    };
    // Most of these reuse number 100 within one session. A refused post must not use its number
    // up, or later cases could get 409 in place of their own status.
    const Case cases[] = {
        {"no sequence number", {{"component", f.btnSalvar->Id()}, {"event", "click"}}, 400},
        {"no event", {{"seq", 100}, {"component", f.btnSalvar->Id()}}, 400},
        {"unknown component", {{"seq", 100}, {"component", 99999}, {"event", "click"}}, 404},
        {"unknown event", {{"seq", 100}, {"component", f.btnSalvar->Id()}, {"event", "explode"}}, 400},
        {"stale sequence number", {{"seq", 0}, {"component", f.btnSalvar->Id()}, {"event", "click"}}, 409},
        {"value of unknown component",
         {{"seq", 100}, {"component", f.btnSalvar->Id()}, {"event", "click"}, {"values", {{"99999", {{"Text", "a"}}}}}},
         404},
        {"value of wrong type",
         {{"seq", 100}, {"component", f.btnSalvar->Id()}, {"event", "click"}, {"values", {{id, {{"Text", 5}}}}}},
         400},
        {"property the browser may not set",
         {{"seq", 100}, {"component", f.btnSalvar->Id()}, {"event", "click"}, {"values", {{id, {{"Enabled", false}}}}}},
         400},
        {"params not an object", {{"seq", 100}, {"component", f.btnSalvar->Id()}, {"event", "click"}, {"params", 3}}, 400},
        {"answer to no dialog", {{"seq", 100}, {"component", 12345}, {"event", "dialog"}}, 404},
    };
    for (const Case& c : cases) {
        Json body = c.body;
        // Cases without values of their own get a valid one, so a post that stored it before being
        // refused would show up in edNome.
        if (!body.contains("values")) body["values"] = {{id, {{"Text", "MUDOU"}}}};
        EXPECT_EQ(s.PostRaw(body), c.status) << c.what;
        EXPECT_EQ(f.clicks, 0) << c.what;
        EXPECT_EQ(f.edNome->Text(), "") << c.what;
    }
    // The session still works, and a repeated sequence number runs nothing twice.
    EXPECT_EQ(s.Post({{"seq", 200}, {"component", f.btnSalvar->Id()}, {"event", "click"}}), 200);
    // An identical post under the same number counts as a resend: it reports success, but the
    // click total below stays at one.
    EXPECT_EQ(s.Post({{"seq", 200}, {"component", f.btnSalvar->Id()}, {"event", "click"}}), 200);
    EXPECT_EQ(s.Post({{"seq", 199}, {"component", f.btnSalvar->Id()}, {"event", "click"}}), 409);
    EXPECT_EQ(f.clicks, 1);
}

// Turns a refusal, which HandlePost throws as ProtocolError, into its status number. Other
// exceptions pass through and fail the test.
int StatusOf(Session& s, const Json& body) {
    try {
        s.HandlePost(body);
        return 200;
    } catch (const ProtocolError& e) {
        return e.Status();
    }
}

// A post whose answer was lost on the way comes again with its sequence
// number: it gets the answer it had and runs nothing. Only the last answer
// is kept, so an older post stays refused.
TEST(Protocol, AResentPostGetsItsAnswerAgainAndRunsNothing) {
    TestSession s;
    auto& f = s.Open<EditForm>();
    // Posting straight to the session lets the test choose the numbers and compare whole answers.
    Session& session = s.Get();
    // The two counters stand on either side of the question, so asked 1 with resumed 0 means the
    // handler is still waiting inside it.
    int asked = 0, resumed = 0;
    auto* btnPerguntar = f.Add<Button>("Perguntar");
    btnPerguntar->OnClick.Connect([&] {
        ++asked;
        session.MessageDialog("Continua?", MessageIcon::Question, mbYesNo);
        ++resumed;
    });
    s.Run([] {});
    // Equal arguments build equal bodies, which is what makes a resend; changing just the text
    // gives a different post under the same number.
    const auto click = [&](int64_t seq, Component* button, const char* typed) {
        return Json{{"seq", seq}, {"component", button->Id()}, {"event", "click"},
                    {"values", {{std::to_string(f.edNome->Id()), {{"Text", typed}}}}}};
    };

    const Json first = session.HandlePost(click(10, f.btnSalvar, "ana"));
    ASSERT_EQ(f.clicks, 1);
    ASSERT_FALSE(first["commands"].empty());  // the upper-cased name
    // Asked for twice, since giving the stored answer out once must not use it up.
    EXPECT_EQ(session.HandlePost(click(10, f.btnSalvar, "ana")), first);
    EXPECT_EQ(session.HandlePost(click(10, f.btnSalvar, "ana")), first);
    EXPECT_EQ(f.clicks, 1);
    EXPECT_EQ(f.changes, 0);
    EXPECT_EQ(StatusOf(session, click(9, f.btnSalvar, "ana")), 409);
    // Another post under the answered number is no resend.
    EXPECT_EQ(StatusOf(session, click(10, f.btnSalvar, "bia")), 409);
    EXPECT_EQ(f.clicks, 1);

    // A handler waiting on its question is neither run again nor resumed,
    // and its question is asked once.
    const Json question = session.HandlePost(click(11, btnPerguntar, "ana"));
    const auto asks = [](const Json& answer) {
        return std::count_if(answer["commands"].begin(), answer["commands"].end(),
                             [](const Json& c) { return c.value("op", "") == "message"; });
    };
    // The message box is looked up and dereferenced further down, so the test cannot go on without
    // exactly one.
    ASSERT_EQ(asks(question), 1);
    EXPECT_EQ(session.HandlePost(click(11, btnPerguntar, "ana")), question);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(resumed, 0);
    const auto box = std::find_if(question["commands"].begin(), question["commands"].end(),
                                  [](const Json& c) { return c.value("op", "") == "message"; });
    // An answer addresses the message box by the id from its command and uses the dialog event,
    // with the chosen button as result.
    const Json answered = {{"seq", 12}, {"component", (*box)["id"]}, {"event", "dialog"},
                           {"params", {{"result", int(mrYes)}}}};
    session.HandlePost(answered);
    // The box is already closed by now, so treating this as a new post would find no dialog; as a
    // resend it succeeds and resumed stays at 1.
    EXPECT_EQ(StatusOf(session, answered), 200);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(resumed, 1);

    // The next post runs; the one before is no longer kept and is refused.
    const Json second = session.HandlePost(click(13, f.btnSalvar, "bia"));
    EXPECT_EQ(f.clicks, 2);
    EXPECT_EQ(f.saved, "BIA");
    // This very body was answered from the store earlier. With 13 handled it is merely old, and 11
    // fares the same.
    EXPECT_EQ(StatusOf(session, click(10, f.btnSalvar, "ana")), 409);
    EXPECT_EQ(StatusOf(session, click(11, btnPerguntar, "ana")), 409);
    EXPECT_EQ(f.clicks, 2);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(f.saved, "BIA");
    // The refusals just above must not replace the kept answer; it is still that of post 13, as
    // text.
    EXPECT_EQ(session.LastAnswer(), JsonText(second));
}

TEST(Protocol, ComponentsOfAnotherSessionAreUnknown) {
    TestSession a, b;
    auto& fa = a.Open<EditForm>();
    auto& fb = b.Open<EditForm>();
    // Both sessions number from 1; take a number that only session a has.
    fa.Add<Button>("extra");
    a.Run([] {});
    // The newest child comes last. Both sessions built the same form, so this number lies beyond
    // those that b has given out.
    Component* extra = fa.Children().back();
    EXPECT_EQ(b.Post({{"seq", 1}, {"component", extra->Id()}, {"event", "click"}}), 404);
    EXPECT_EQ(fb.clicks, 0);
}

TEST(Protocol, DisabledControlsRefuseClicks) {
    TestSession s;
    auto& f = s.Open<EditForm>();
    s.Run([&] { f.btnSalvar->SetEnabled(false); });
    EXPECT_EQ(s.Click(f.btnSalvar), 422);
    EXPECT_EQ(f.clicks, 0);
}

TEST(Protocol, ExceptionsInHandlersBecomeMessages) {
    TestSession s;
    auto& f = s.Open<EditForm>();
    f.btnSalvar->OnClick.Connect([] { throw std::runtime_error("violação de chave"); });
    // A throwing handler is no protocol error: the post succeeds and the exception's text reaches
    // the user as a message.
    EXPECT_EQ(s.Click(f.btnSalvar), 200);
    EXPECT_TRUE(s.Sent().HasMessage("violação de chave"));
    // The hook of the application takes them when set.
    std::string seen;
    s.App().OnException = [&](Session&, std::exception_ptr e) {
        try {
            // An exception_ptr cannot be read directly; it has to be thrown again to get at the
            // text.
            std::rethrow_exception(e);
        } catch (const std::exception& ex) {
            seen = ex.what();
        }
    };
    s.Click(f.btnSalvar);
    EXPECT_EQ(seen, "violação de chave");
}

TEST(Protocol, RemovedComponentsLeaveTheBrowser) {
    TestSession s;
    auto& f = s.Open<EditForm>();
    // Destroyed inside Run so that the removal is among the commands checked next.
    s.Run([&] { f.Destroy(f.edObs); });
    const auto removes = s.Sent().OfKind("remove");
    ASSERT_EQ(removes.size(), 1u);
    // A component added later is created under its parent.
    s.Run([&] { f.Add<Label>("novo"); });
    ASSERT_EQ(s.Sent().OfKind("create").size(), 1u);
    EXPECT_EQ(s.Sent().OfKind("create")[0]["parent"], f.Id());
}

TEST(Protocol, ClosableTabsGoWhenClosed) {
    struct Tabs : Form {
        explicit Tabs(Session& s) : Form(s) {
            pages = Add<PageControl>();
            a = pages->AddPage("A");
            b = pages->AddPage("B");
            b->SetClosable(true);
            b->Add<Label>("dentro");
        }
        PageControl* pages;
        TabSheet* a;
        TabSheet* b;
    };
    TestSession s;
    auto& f = s.Open<Tabs>();
    // The page to be closed is brought up first, so closing it also has to move the active index.
    s.SetValue(f.pages, "ActivePageIndex", 1);
    s.Fire(f.pages, "change");
    EXPECT_EQ(f.pages->ActivePage(), f.b);
    bool asked = false;
    // The handler leaves its bool as it came, and the close goes ahead.
    f.b->OnClose.Connect([&](bool&) { asked = true; });
    s.Fire(f.b, "close");
    EXPECT_TRUE(asked);
    EXPECT_EQ(f.pages->PageCount(), 1);
    // Index 1 no longer exists once B is gone, so the selection falls back to A. The checks go
    // through pages, as b has been removed.
    EXPECT_EQ(f.pages->ActivePageIndex(), 0);
    EXPECT_EQ(s.Sent().OfKind("remove").size(), 1u);  // the sheet; its label goes with it
}

TEST(Protocol, TerminationCarriesTheSessionsOwnText) {
    TestSession s;
    auto& f = s.Open<EditForm>();
    // Called from inside a handler, so the command must still go out with the answer to that same
    // click.
    f.btnSalvar->OnClick.Connect([&] { f.GetSession().Terminate("Acesso recusado para esta aba."); });
    s.Click(f.btnSalvar);
    const auto t = s.Sent().OfKind("terminate");
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0]["text"], "Acesso recusado para esta aba.");
}

}  // namespace
