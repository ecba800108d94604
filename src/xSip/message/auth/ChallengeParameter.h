#pragma once

#include <string>
#include <string_view>

namespace ilumerio {

/// A parameter of a value such as `Digest realm="a", nonce="b"`, without its quotes. The name's case matters. Every
/// comma separates, so of a list in quotes only the first word is read.
std::string ChallengeParameter(std::string_view challenge, std::string_view name, std::string_view whenAbsent = {});

}  // namespace ilumerio
