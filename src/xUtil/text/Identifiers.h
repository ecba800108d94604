#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace ilumerio {

/// 18 to 30 upper-case hex digits and underscores from a random GUID: Call-IDs, tags, branches, activity ids.
std::string MakeUniqueId();

/// Appends a new id of `MakeUniqueId`'s kind, for a text that holds more than the id, without a copy of it.
void AppendUniqueId(std::string& text);

/// The id that `MakeUniqueId` makes of these random bytes, whose version and variant are already set.
std::string UniqueIdOf(const std::array<uint8_t, 14>& guid);

/// The 40 base64 characters of an SDP "inline:" key: 30 random bytes, none of them zero.
std::string MakeSrtpInlineKey();

}  // namespace ilumerio
