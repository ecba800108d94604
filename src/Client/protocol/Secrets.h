#pragma once

#include <string>
#include <string_view>

namespace ilumerio {

/// A command or an event as the log may hold it: without passwords, key material, and the path of the web service's
/// URL, which may carry access tokens. The XML may be malformed.
std::string HideSecrets(std::string_view xml);

}  // namespace ilumerio
