/*
 * Works out where the program keeps its things. The documents folder comes first, from the home
 * folder and the XDG configuration, and the user and temporary folders are appended to it as plain
 * text. That relies on the trailing slash which `Created` adds. The install folder is derived from
 * the executable's own location instead, and is not created.
 */
#include "platform/system/Folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "platform/system/Files.h"

namespace ilumerio {
namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string HomeFolder() {
    // An unset and an empty HOME count alike: both fall back to the password database.
    if (std::string home = Environment("HOME"); !home.empty()) return home;
    const passwd* user = getpwuid(getuid());
    return user ? user->pw_dir : "";
}

/// Reads the line XDG_DOCUMENTS_DIR="..." of user-dirs.dirs, whose value is absolute or starts with $HOME.
std::string ConfiguredDocumentsFolder(const std::string& home) {
    constexpr std::string_view kKey = "XDG_DOCUMENTS_DIR=\"";
    constexpr std::string_view kHome = "$HOME";

    std::string configuration = Environment("XDG_CONFIG_HOME");
    if (configuration.empty()) configuration = home + "/.config";
    // A file that cannot be read becomes empty text, so the loop finds nothing and the default
    // below applies.
    std::istringstream lines(ReadFile(configuration + "/user-dirs.dirs").value_or(""));
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with(kKey) || !line.ends_with('"')) continue;
        // Cuts off the 19-character key and the closing quote: for XDG_DOCUMENTS_DIR="$HOME/Docs",
        // 30 characters long, it takes 10 from position 19, which is $HOME/Docs.
        std::string value = line.substr(kKey.size(), line.size() - kKey.size() - 1);
        if (value.starts_with(kHome)) return home + value.substr(kHome.size());
        if (value.starts_with('/')) return value;
    }
    return home + "/Documents";
}

std::string Created(std::string folder) {
    // The path is returned even when the folder could not be created.
    if (!folder.ends_with('/')) folder += '/';
    CreateFolder(folder);
    return folder;
}

}  // namespace

std::string GetDocumentsFolder() {
    return Created(ConfiguredDocumentsFolder(HomeFolder()));
}

std::string GetUserFolder() {
    return Created(GetDocumentsFolder() + kApplicationName);
}

std::string GetTempFolder() {
    return Created(GetDocumentsFolder() + "Temp");
}

std::string GetInstallFolder() {
    std::error_code error;
    // An executable at /opt/x/bin/app leads to /opt/x/share/ilumerio/.
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    return executable.parent_path().parent_path() / "share/ilumerio/";
}

}  // namespace ilumerio
