// The files a preview shows: a session's browser reads its own prints and
// nothing else, whatever the path says.
#include <gtest/gtest.h>

#include <fstream>
#include <future>

#include "framework/web/application.h"
#include "framework/web/test_session.h"

namespace {

using namespace fw::web;

// Calls the application's handler directly, without a network: Get sends the browser key as a
// cookie and waits on a promise for the reply. The test opens two sessions with different keys,
// plants a PDF in each cache folder and one beside them, and asks for these by good and bad paths.
// A key that is not the session's gives 403; an unknown session, or a name that is not a file in
// its folder, gives 404.
HttpResponse Get(Application& app, const std::string& target, const std::string& browser_key) {
    HttpRequest r;
    r.method = "GET";
    r.target = target;
    r.ParseTarget();
    r.headers["cookie"] = "tolv_bk=" + browser_key;
    std::promise<HttpResponse> p;
    app.Handle(r, [&](HttpResponse resp) { p.set_value(std::move(resp)); });
    return p.get_future().get();
}

TEST(PreviaArquivos, OnlyTheSessionsOwnPrintsAreServed) {
    TestSession ts;
    Application& app = ts.App();
    Session& a = ts.Get();
    auto b = app.OpenSession({}, std::string(32, 'b'));
    std::ofstream(a.CacheFolder() / "Providencias_143512.123.pdf") << "%PDF-1.4 a";
    std::ofstream(b->CacheFolder() / "Outro_143512.123.pdf") << "%PDF-1.4 b";
    // One level above the session's folder, where the ../ cases point, so their 404 is not merely
    // due to a missing file.
    std::ofstream(a.CacheFolder().parent_path() / "fora.pdf") << "%PDF-1.4 fora";

    const std::string url = a.FileUrl("Providencias_143512.123.pdf");
    const HttpResponse ok = Get(app, url, a.BrowserKey());
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(ok.content_type, "application/pdf");
    EXPECT_EQ(ok.Body(), "%PDF-1.4 a");

    struct Caso {
        std::string target, key;
        int status;
    } casos[] = {
        {url, b->BrowserKey(), 403},                                              // another browser
        {a.FileUrl("Outro_143512.123.pdf"), a.BrowserKey(), 404},                 // another session's file
        {b->FileUrl("Outro_143512.123.pdf"), a.BrowserKey(), 403},                // under that session's own URL
        {"/_file/" + a.Id() + "/..%2ffora.pdf", a.BrowserKey(), 404},             // escapes
        {"/_file/" + a.Id() + "/../fora.pdf", a.BrowserKey(), 404},
        {"/_file/" + a.Id() + "/..%2f" + b->Id() + "%2fOutro_143512.123.pdf", a.BrowserKey(), 404},
        {"/_file/" + a.Id() + "/%2e%2e%5cfora.pdf", a.BrowserKey(), 404},
        {"/_file/" + a.Id() + "/", a.BrowserKey(), 404},
        {"/_file/" + std::string(32, '0') + "/Providencias_143512.123.pdf", a.BrowserKey(), 404},  // no such session
    };
    for (const auto& c : casos) {
        const HttpResponse r = Get(app, c.target, c.key);
        EXPECT_EQ(r.status, c.status) << c.target;
        // Each planted file starts with %PDF, so this also catches a refusal status sent together
        // with the contents.
        EXPECT_EQ(r.Body().find("%PDF"), std::string::npos) << c.target;
    }
}

}  // namespace
