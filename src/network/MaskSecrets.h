#pragma once

#include <string>
#include <string_view>

namespace ilumerio {

/// A SIP message fit for the log: asterisks replace the content of "encr" elements, the values of the P-Encryption and
/// authorization headers, and the "inline:" keys of SDP.
std::string MaskSecrets(std::string_view message);

}  // namespace ilumerio
