#pragma once

#include <string>
#include <string_view>

namespace ilumerio {

/// A parameter of a value such as `Digest realm="a", nonce="b"`, without its quotes, its name in any case. A comma in
/// quotes belongs to the value: `qop="auth,auth-int"` reads "auth,auth-int".
std::string ChallengeParameter(std::string_view challenge, std::string_view name, std::string_view whenAbsent = {});

/// The quality of protection that we answer a Digest challenge with: "auth" when its qop list offers it, else none.
std::string DigestQop(std::string_view challenge);

}  // namespace ilumerio
