#pragma once

#include <string>
#include <vector>

namespace ilumerio {

/// The command line. Of `callTo`, `smsTo` and `quit` only the first that is given counts.
struct ClientCommandLineInfo {
    static const char kUsage[];

    std::string user;
    std::string password;
    std::string callTo;
    std::string smsTo;
    bool quit = false;
    bool help = false;

    /// A flag starts with "-", "--" or "/". An unknown one is passed over.
    static ClientCommandLineInfo Parse(const std::vector<std::string>& arguments);

    bool operator==(const ClientCommandLineInfo&) const = default;
};

}  // namespace ilumerio
