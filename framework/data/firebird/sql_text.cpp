/*
 * Reads SQL text one character at a time without a full parser: it replaces named parameters,
 * splits scripts into statements and finds the names a statement uses. The scanners share
 * SkipOpaque, which steps over literals, quoted names and comments in one go, so that a colon,
 * terminator or word inside them is not taken for code. WrittenTable works on the list NamesIn
 * returns and does not read the text itself.
 */
#include "framework/data/firebird/sql_text.h"

#include <algorithm>
#include <cctype>

namespace fw::data::fb {

namespace {

bool IsNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
// A digit or "$" may follow but not begin a name, so RDB$DATABASE is one name. The cast matters
// because a negative char is not a valid argument for isalnum.
bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }

//! Length of a literal, quoted name or comment starting at i, or 0.
size_t SkipOpaque(std::string_view s, size_t i) {
    // The index must lie inside the text. An unclosed literal or comment runs to the end of it, so
    // a caller that adds the length still moves on and stops.
    const char c = s[i];
    if (c == '\'' || c == '"') {
        size_t j = i + 1;
        while (j < s.size()) {
            if (s[j] == c) {
                // A doubled quote is part of the text: 'it''s' steps from index 3 to 5, closes at
                // 6 and gives length 7.
                if (j + 1 < s.size() && s[j + 1] == c) {
                    j += 2;
                    continue;
                }
                return j + 1 - i;
            }
            ++j;
        }
        return s.size() - i;
    }
    if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
        // The newline is left to the caller as ordinary white space.
        size_t j = s.find('\n', i);
        return (j == std::string_view::npos ? s.size() : j) - i;
    }
    if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
        size_t j = s.find("*/", i + 2);
        return (j == std::string_view::npos ? s.size() : j + 2) - i;
    }
    return 0;
}

std::string Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return std::string(s.substr(b, e - b));
}

//! True when the piece holds something besides blanks and comments.
bool HasCode(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        // Quoted text counts as code, so only comments are skipped here; a quote falls through to
        // the test below and gives true.
        if (size_t n = SkipOpaque(s, i); n && s[i] != '\'' && s[i] != '"') {
            i += n;
            continue;
        }
        if (!std::isspace(static_cast<unsigned char>(s[i])))
            return true;
        ++i;
    }
    return false;
}

}  // namespace

// Names are listed once per "?", in the order of the text and with repeats: "a = :id or b = :ID"
// becomes "a = ? or b = ?" with ID, ID. A caller can therefore bind by position.
ParsedSql ParseNamedParams(std::string_view sql) {
    ParsedSql out;
    out.text.reserve(sql.size());
    for (size_t i = 0; i < sql.size();) {
        if (size_t n = SkipOpaque(sql, i)) {
            out.text.append(sql.substr(i, n));
            i += n;
            continue;
        }
        const char c = sql[i];
        // A colon right after a name character or another colon starts no parameter, so "a:b" and
        // "::b" are copied unchanged.
        const bool after_name = i > 0 && (IsNameChar(sql[i - 1]) || sql[i - 1] == ':');
        if (c == ':' && !after_name && i + 1 < sql.size() && IsNameStart(sql[i + 1])) {
            size_t j = i + 1;
            while (j < sql.size() && IsNameChar(sql[j]))
                ++j;
            std::string name(sql.substr(i + 1, j - i - 1));
            std::transform(name.begin(), name.end(), name.begin(), [](unsigned char ch) { return std::toupper(ch); });
            out.names.push_back(std::move(name));
            out.text.push_back('?');
            i = j;
            continue;
        }
        out.text.push_back(c);
        ++i;
    }
    return out;
}

std::vector<std::string> SplitScript(std::string_view script) {
    std::vector<std::string> out;
    std::string term = ";";
    size_t start = 0;
    // Works on the text from `start` to `end` and may change `term`, which the scan below reads
    // again at its next step.
    auto flush = [&](size_t end) {
        std::string piece = Trim(script.substr(start, end - start));
        if (HasCode(piece)) {
            // "SET TERM ^ ;" changes the terminator and is not sent to the engine.
            size_t code = 0;
            // Comments before the first word are passed over only to recognise the command; a
            // statement that is kept still carries them.
            while (code < piece.size()) {
                if (size_t n = SkipOpaque(piece, code); n && piece[code] != '\'' && piece[code] != '"')
                    code += n;
                else if (std::isspace(static_cast<unsigned char>(piece[code])))
                    ++code;
                else
                    break;
            }
            std::string head = piece.substr(code, 8);
            std::transform(head.begin(), head.end(), head.begin(), [](unsigned char ch) { return std::toupper(ch); });
            if (head.rfind("SET TERM", 0) == 0) {
                // "SET TERM ^" makes "^" the terminator, so the semicolons of a procedure body no
                // longer split it, until "SET TERM ;" closed by "^" restores the old one.
                term = Trim(std::string_view(piece).substr(code + 8));
                // An empty terminator would match at every position without moving the scan
                // forward, and the loop would not end.
                if (term.empty())
                    term = ";";
            } else {
                out.push_back(std::move(piece));
            }
        }
    };
    for (size_t i = 0; i < script.size();) {
        if (size_t n = SkipOpaque(script, i)) {
            i += n;
            continue;
        }
        if (script.compare(i, term.size(), term) == 0) {
            flush(i);
            i += term.size();
            start = i;
            continue;
        }
        ++i;
    }
    // The last statement needs no terminator; a tail of blanks or comments is dropped by HasCode.
    flush(script.size());
    return out;
}

// Keywords are returned too, in the order of the text. Plain words are put in upper case, quoted
// names keep theirs, and string literals and comments give nothing.
std::vector<std::string> NamesIn(std::string_view sql) {
    std::vector<std::string> names;
    for (size_t i = 0; i < sql.size();) {
        const char c = sql[i];
        if (c == '"') {
            const size_t n = SkipOpaque(sql, i);
            std::string name;
            // The closing quote is dropped and a doubled one becomes a single: "a""b" gives a"b.
            for (size_t j = i + 1; j < i + n && j < sql.size(); ++j) {
                if (sql[j] != '"') name += sql[j];
                else if (j + 1 < i + n && sql[j + 1] == '"') name += sql[++j];
            }
            names.push_back(std::move(name));
            i += n;
        } else if (const size_t n = SkipOpaque(sql, i)) {
            i += n;
        } else if (IsNameStart(c) && (i == 0 || !IsNameChar(sql[i - 1]))) {
            size_t j = i;
            std::string name;
            while (j < sql.size() && IsNameChar(sql[j]))
                name += char(std::toupper(static_cast<unsigned char>(sql[j++])));
            names.push_back(std::move(name));
            i = j;
        } else {
            ++i;
        }
    }
    return names;
}

std::string WrittenTable(std::string_view sql) {
    const std::vector<std::string> n = NamesIn(sql);
    // A position past the end reads as an empty name, so a statement cut short gives no table
    // instead of a bad access.
    auto at = [&](size_t i) { return i < n.size() ? n[i] : std::string(); };
    size_t table = 0;
    if (at(0) == "INSERT" || at(0) == "MERGE")
        table = at(1) == "INTO" ? 2 : 1;
    else if (at(0) == "UPDATE")
        table = at(1) == "OR" && at(2) == "INSERT" ? (at(3) == "INTO" ? 4 : 3) : 1;
    else if (at(0) == "DELETE")
        table = at(1) == "FROM" ? 2 : 1;
    // Position 0 holds the verb and is no table, so it stands for "none": a SELECT gives an empty
    // string.
    return table ? at(table) : std::string();
}

}  // namespace fw::data::fb
