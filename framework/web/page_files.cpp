#include "framework/web/page_files.h"

#include <filesystem>
#include <system_error>

namespace fw::web {

namespace fs = std::filesystem;

std::vector<std::string> PageFiles(const WebConfig& config) {
    // Style sheets first (the framework's, then the module's); then the
    // libraries, the client, and the module's own scripts.
    std::vector<std::string> css = {"/vendor/tabulator/tabulator_simple.min.css", "/vendor/air-datepicker/air-datepicker.css",
                                    "/vendor/event-calendar/event-calendar.min.css", "/client/style.css"};
    std::vector<std::string> js = {"/vendor/tabulator/tabulator.min.js", "/vendor/air-datepicker/air-datepicker.js",
                                   "/vendor/inputmask/inputmask.min.js", "/vendor/event-calendar/event-calendar.min.js",
                                   "/client/main.js"};
    for (const std::string& f : config.custom_files) {
        const std::string path = f.substr(0, f.find('?'));
        if (path.ends_with(".css")) css.push_back(f);
        else if (path.ends_with(".js")) js.push_back(f);
    }
    css.insert(css.end(), js.begin(), js.end());
    return css;
}

std::vector<std::string> MissingWebFiles(const WebConfig& config) {
    std::vector<std::string> missing;
    std::vector<std::string> files = PageFiles(config);
    files.push_back(config.favicon);
    for (const std::string& f : files) {
        const std::string path = f.substr(0, f.find('?'));
        // Only this server's own files: not another site's, not a data address.
        if (!path.starts_with("/") || path.starts_with("//")) continue;
        std::error_code ec;
        if (!fs::is_regular_file(config.web_root / path.substr(1), ec)) missing.push_back(path.substr(1));
    }
    return missing;
}

}  // namespace fw::web
