#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ilumerio {

struct PlaylistParser {
    /// The different URLs of a PLS playlist that has its count on line two, or those that follow "#EXTINF" in an
    /// extended M3U. Empty for any other text.
    static std::optional<std::vector<std::string>> Parse(std::string_view text);
};

}  // namespace ilumerio
