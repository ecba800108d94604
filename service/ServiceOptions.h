#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

namespace ilumerio::service {

/// Why the service cannot start, as a sentence for the person who started it.
struct StartError : std::runtime_error {
    using std::runtime_error::runtime_error;

    /// "Cannot <what>: <errno's text>."
    static StartError FromErrno(const std::string& what);
};

struct ServiceOptions {
    static const char kUsage[];

    std::string dataFolder;       ///< Ends in "/".
    uint32_t address = 0;         ///< Every part binds it: that of `--listen`, else the machine's main one.
    bool thisMachineOnly = true;  ///< Unless `--listen` was given.
    uint16_t tunnelPort = 4001;
    uint16_t webPort = 8443;
    uint16_t mediaPort = 8444;
    std::string sipDomain;  ///< Empty keeps that of "service.cfg".

    /// The arguments after the program's name. Throws `StartError`.
    static ServiceOptions Parse(std::span<const char* const> arguments);
};

}  // namespace ilumerio::service
