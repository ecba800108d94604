#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Client/app/ClientCommandLineInfo.h"

namespace ilumerio {

/// What a second instance tells the running one: "id|callto=...;", filled with blanks, enciphered, in base64.
struct HandOver {
    std::string id;
    std::vector<std::string> requests;  ///< "callto=...", "smsto=..." or "quit=quit".

    /// With a new id. A value that holds ";" is left out, since it would read as a further request.
    static HandOver Of(const ClientCommandLineInfo& commandLine);

    /// Empty when it is too long.
    std::string Encode(std::string_view key) const;
    static std::optional<HandOver> Decode(std::string_view message, std::string_view key);
};

}  // namespace ilumerio
