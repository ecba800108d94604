#include "platform/desktop/Launch.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <optional>
#include <vector>

namespace ilumerio {
namespace {

/// In a session of its own, and with the signals as a program expects to find them.
std::optional<pid_t> Spawn(std::vector<std::string> command) {
    std::vector<char*> arguments;
    for (std::string& argument : command)
        arguments.push_back(argument.data());
    arguments.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&files, STDERR_FILENO + 1);

    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t child = 0;
    const int error = posix_spawnp(&child, arguments.front(), &files, &attributes, arguments.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&files);
    return error == 0 ? std::optional(child) : std::nullopt;
}

/// What the desktop's opener said of what it was given.
OpenResult OpenWithOpener(const std::string& what) {
    const auto opener = Spawn({"gio", "open", what});
    int status = 0;
    if (!opener || TEMP_FAILURE_RETRY(waitpid(*opener, &status, 0)) < 0 || !WIFEXITED(status))
        return OpenResult::Failed;
    return WEXITSTATUS(status) == 0 ? OpenResult::Opened : OpenResult::NoProgram;
}

}  // namespace

OpenResult OpenWithItsProgram(const std::string& path) {
    if (access(path.c_str(), R_OK) != 0) return errno == EACCES ? OpenResult::Denied : OpenResult::NotFound;

    // An absolute path can be taken for neither an option nor a URL.
    std::error_code ignored;
    return OpenWithOpener(std::filesystem::absolute(path, ignored));
}

OpenResult OpenInBrowser(const std::string& url) {
    // Nor can an address of the web be taken for an option, or for a file.
    if (!url.starts_with("http://") && !url.starts_with("https://")) return OpenResult::Failed;
    return OpenWithOpener(url);
}

bool StartExecutable(const std::string& path) {
    return chmod(path.c_str(), S_IRWXU) == 0 && Spawn({path});
}

}  // namespace ilumerio
