// The memory copy of the web folder's files: a changed or removed file is
// noticed once the recheck time has passed, and not before.
#include <gtest/gtest.h>

#include <fstream>

#include "framework/web/random_id.h"
#include "framework/web/static_files.h"

using namespace fw::web;
namespace fs = std::filesystem;

namespace {

// Calls StaticFiles directly, without a server, so each test can choose the recheck time: zero
// looks at the disk on every request, an hour never does within a test.
class StaticFilesCache : public ::testing::Test {
protected:
    void SetUp() override {
        m_root = fs::temp_directory_path() / ("tolv-static-" + RandomId().substr(0, 10));
        fs::create_directories(m_root);
        Write(std::string(600, 'a'));
    }
    void TearDown() override { fs::remove_all(m_root); }

    //! Rewrites the script with the same size, its time moved on so that no clock granularity hides the change.
    void Write(const std::string& text) {
        const fs::path file = m_root / "main.js";
        // Both the existence and the old time must be read before the stream opens, because
        // opening creates or truncates the file.
        const bool existed = fs::exists(file);
        const auto before = existed ? fs::last_write_time(file) : fs::file_time_type();
        std::ofstream(file, std::ios::trunc) << text;
        if (existed) fs::last_write_time(file, before + std::chrono::seconds(2));
    }
    // ParseTarget has to follow the assignment of target. Header names are given in lower case
    // because no HTTP parser runs here to normalise them.
    static HttpResponse Get(const StaticFiles& files, std::map<std::string, std::string> headers = {}) {
        HttpRequest r;
        r.method = "GET";
        r.target = "/main.js";
        r.ParseTarget();
        r.headers = std::move(headers);
        return files.Serve(r);
    }

    static std::string ETag(const HttpResponse& r) {
        for (const auto& [name, value] : r.headers)
            if (name == "ETag") return value;
        return {};
    }

    fs::path m_root;
};

TEST_F(StaticFilesCache, AChangedFileIsServedNewWithItsOwnGzipAndValidator) {
    const StaticFiles files(m_root, {}, std::chrono::seconds(0));
    const HttpResponse first = Get(files);
    ASSERT_EQ(first.status, 200);
    const std::string old_etag = ETag(first);

    // 300 + 300 is again 600 bytes, so size alone cannot reveal the change.
    const std::string changed = std::string(300, 'b') + std::string(300, 'c');
    Write(changed);
    const HttpResponse plain = Get(files);
    EXPECT_EQ(plain.Body(), changed);
    const std::string new_etag = ETag(plain);
    EXPECT_NE(new_etag, old_etag);
    const HttpResponse gz = Get(files, {{"accept-encoding", "GZIP"}});
    // Comparing with a fresh compression of the new text shows that no gzip copy of the old text
    // is served.
    EXPECT_EQ(gz.Body(), GzipCompress(changed));
    // The outdated validator must bring the full file; only the current one earns a 304.
    EXPECT_EQ(Get(files, {{"if-none-match", old_etag}}).status, 200);
    EXPECT_EQ(Get(files, {{"if-none-match", new_etag}}).status, 304);

    fs::remove(m_root / "main.js");
    EXPECT_EQ(Get(files).status, 404);
}

TEST_F(StaticFilesCache, WithinTheRecheckTimeTheDiskIsNotAsked) {
    const StaticFiles files(m_root, {}, std::chrono::hours(1));
    // This first request fills the memory copy that the later ones are answered from, even after
    // the file is deleted.
    const std::string original = Get(files).Body();
    Write(std::string(600, 'z'));
    EXPECT_EQ(Get(files).Body(), original);
    fs::remove(m_root / "main.js");
    EXPECT_EQ(Get(files).status, 200);
}

}  // namespace
