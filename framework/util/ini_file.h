#pragma once
// INI files: [Section] and Key=Value lines, ';' or '#' comments. Section and
// key names compare case-insensitively; an environment variable
// PREFIX_SECTION_KEY (upper case) overrides a value when a prefix is given.

#include <map>
#include <optional>
#include <string>

namespace fw::util {

class IniFile {
public:
    IniFile() = default;
    //! Reads a file; a missing file gives an empty IniFile. Throws on unreadable text.
    static IniFile Load(const std::string& path, std::string env_prefix = {});
    static IniFile Parse(const std::string& text, std::string env_prefix = {});

    std::optional<std::string> Find(const std::string& section, const std::string& key) const;
    std::string Get(const std::string& section, const std::string& key, const std::string& fallback = {}) const;
    int GetInt(const std::string& section, const std::string& key, int fallback) const;
    bool GetBool(const std::string& section, const std::string& key, bool fallback) const;
    void Set(const std::string& section, const std::string& key, std::string value);

private:
    std::map<std::string, std::string> m_values;  //!< "SECTION\nKEY" upper-cased
    std::string m_env_prefix;
};

}  // namespace fw::util
