#pragma once

#include <string>
#include <string_view>

namespace ilumerio {

/// Where a file that a peer offers is stored. Whatever its name, that is directly inside `folder`.
std::string ReceivedFilePath(std::string_view folder, std::string_view offeredName);

}  // namespace ilumerio
