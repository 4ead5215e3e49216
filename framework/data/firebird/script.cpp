/*
 * Cuts a script into statements with SplitScript and runs them in order, choosing by the first
 * words of each whether it is a commit, a definition or plain SQL. One data transaction is open
 * between statements, and each commit inside the loop is followed by a new one before the next
 * statement runs.
 */
#include "framework/data/firebird/script.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "framework/data/firebird/sql_text.h"

namespace fw::data::fb {

namespace {

std::string FirstWords(const std::string& sql, size_t n) {
    std::string out;
    std::istringstream in(sql);
    std::string w;
    // The count is tested before the read, and words are joined by one blank whatever stood
    // between them: "create\n  or alter" with n = 2 gives "CREATE OR".
    while (n-- && in >> w) {
        std::transform(w.begin(), w.end(), w.begin(), [](unsigned char c) { return std::toupper(c); });
        out += (out.empty() ? "" : " ") + w;
    }
    return out;
}

bool IsDefinition(const std::string& sql) {
    const std::string head = FirstWords(sql, 2);
    for (const char* kw : {"CREATE", "ALTER", "DROP", "RECREATE", "DECLARE", "COMMENT", "GRANT", "REVOKE"})
        if (head.rfind(kw, 0) == 0)
            return true;
    return head.rfind("CREATE OR", 0) == 0;
}

}  // namespace

void RunScript(Attachment& att, std::string_view script) {
    auto statements = SplitScript(script);
    Transaction data = att.StartTransaction();
    for (size_t i = 0; i < statements.size(); ++i) {
        const std::string& sql = statements[i];
        const std::string head = FirstWords(sql, 1);
        try {
            if (head == "COMMIT") {
                data.Commit();
                data = att.StartTransaction();
            } else if (IsDefinition(sql)) {
                // In INSERT, CREATE, INSERT the first row is committed here, so it and the
                // definition stay even when the second INSERT fails.
                data.Commit();
                att.ExecuteImmediate(sql);
                data = att.StartTransaction();
            } else {
                // Scripts may carry PSQL-like ":" in literals only; bind nothing.
                Execute(att, data, sql);
            }
        } catch (const DatabaseError& e) {
            // The position counts the pieces SplitScript returned, so SET TERM commands and pieces
            // of comments alone are not in it.
            std::string excerpt = sql.substr(0, 200);
            throw DatabaseError("script statement " + std::to_string(i + 1) + " failed: " + e.what() + "\n" + excerpt,
                                e.SqlCode(), e.GdsCode(), e.SqlState());
        }
    }
    data.Commit();
}

void RunScriptFile(Attachment& att, const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw DatabaseError("cannot read script " + path);
    std::stringstream text;
    text << in.rdbuf();
    RunScript(att, text.str());
}

}  // namespace fw::data::fb
