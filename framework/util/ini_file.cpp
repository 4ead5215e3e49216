/*
 * Parses INI text into one flat map and answers typed lookups from it. Every getter goes through
 * Find, where an environment variable, if a prefix is set, wins over the stored value. The getters
 * treat an empty value like a missing one and return the fallback, while malformed lines, numbers
 * and booleans throw with a Portuguese message.
 */
#include "framework/util/ini_file.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "framework/util/text.h"

namespace fw::util {

namespace {

// Parsed names come from single lines and cannot contain the newline, so "AB"+"C" and "A"+"BC"
// stay distinct keys.
std::string KeyOf(const std::string& section, const std::string& key) { return fw::util::AsciiUpper(section) + "\n" + fw::util::AsciiUpper(key); }

}  // namespace

IniFile IniFile::Load(const std::string& path, std::string env_prefix) {
    std::ifstream in(path);
    if (!in) {
        IniFile empty;
        // The prefix is kept even without a file, so environment variables still supply values.
        empty.m_env_prefix = std::move(env_prefix);
        return empty;
    }
    std::stringstream text;
    text << in.rdbuf();
    return Parse(text.str(), std::move(env_prefix));
}

IniFile IniFile::Parse(const std::string& text, std::string env_prefix) {
    IniFile ini;
    ini.m_env_prefix = std::move(env_prefix);
    std::istringstream in(text);
    std::string line, section;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // Trimming also drops the CR of a CRLF file, which would otherwise hide the closing
        // bracket tested below.
        line = fw::util::TrimBlanks(line);
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line.front() == '[') {
            // A lone "[" fails here as well, so the substr below has at least two characters to
            // work with.
            if (line.back() != ']')
                throw std::runtime_error("linha " + std::to_string(number) + ": nome de seção sem ']'");
            section = fw::util::TrimBlanks(line.substr(1, line.size() - 2));
            continue;
        }
        // Only the first '=' splits: "Url=a=b" gives the value "a=b". A ';' after a value stays
        // part of it.
        auto eq = line.find('=');
        if (eq == std::string::npos)
            throw std::runtime_error("linha " + std::to_string(number) + ": esperava Chave=Valor");
        // A repeated key keeps its last value; keys before any header belong to the empty section.
        ini.m_values[KeyOf(section, fw::util::TrimBlanks(line.substr(0, eq)))] = fw::util::TrimBlanks(line.substr(eq + 1));
    }
    return ini;
}

std::optional<std::string> IniFile::Find(const std::string& section, const std::string& key) const {
    if (!m_env_prefix.empty()) {
        // Prefix "app", section "db" and key "port" look up APP_DB_PORT. A variable set to nothing
        // still hides the file's value.
        if (const char* env = std::getenv(fw::util::AsciiUpper(m_env_prefix + "_" + section + "_" + key).c_str()))
            return std::string(env);
    }
    auto it = m_values.find(KeyOf(section, key));
    if (it == m_values.end())
        return std::nullopt;
    return it->second;
}

std::string IniFile::Get(const std::string& section, const std::string& key, const std::string& fallback) const {
    auto v = Find(section, key);
    return v && !v->empty() ? *v : fallback;
}

int IniFile::GetInt(const std::string& section, const std::string& key, int fallback) const {
    auto v = Find(section, key);
    if (!v || v->empty())
        return fallback;
    try {
        size_t used = 0;
        int n = std::stoi(*v, &used);
        // stoi stops at the first character that does not fit: "10s" yields 10 with used 2 of 3,
        // and is refused. This throw and stoi's own, overflow included, are reworded below with
        // section and key.
        if (used != v->size())
            throw std::invalid_argument(*v);
        return n;
    } catch (const std::exception&) {
        throw std::runtime_error("[" + section + "] " + key + ": não é um número inteiro: " + *v);
    }
}

bool IniFile::GetBool(const std::string& section, const std::string& key, bool fallback) const {
    auto v = Find(section, key);
    if (!v || v->empty())
        return fallback;
    std::string u = fw::util::AsciiUpper(*v);
    if (u == "1" || u == "S" || u == "SIM" || u == "TRUE" || u == "YES")
        return true;
    if (u == "0" || u == "N" || u == "NAO" || u == "NÃO" || u == "FALSE" || u == "NO")
        return false;
    // An unknown word is an error rather than the fallback, so a mistyped setting does not pass
    // unnoticed.
    throw std::runtime_error("[" + section + "] " + key + ": esperava 1 ou 0: " + *v);
}

void IniFile::Set(const std::string& section, const std::string& key, std::string value) {
    // Changes only the map in memory; an environment variable for the same key still wins in Find.
    m_values[KeyOf(section, key)] = std::move(value);
}

}  // namespace fw::util
