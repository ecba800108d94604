#pragma once

#include <string>

namespace ilumerio {

/// 18 to 30 upper-case hex digits and underscores from a random GUID: Call-IDs, tags, branches, activity ids.
std::string MakeUniqueId();

/// The 40 base64 characters of an SDP "inline:" key: 30 random bytes, none of them zero.
std::string MakeSrtpInlineKey();

}  // namespace ilumerio
