/*
 * Reduces the offered name to a bare, valid file name or a fixed substitute, then joins it to the
 * folder, adding a slash if needed.
 */
#include "xEngine/calls/ReceivedFilePath.h"

#include "xUtil/text/Text.h"

namespace ilumerio {

std::string ReceivedFilePath(std::string_view folder, std::string_view offeredName) {
    constexpr char kUnnamed[] = "received-file";
    std::string name = KeepValidUtf8(FileNameOf(offeredName));
    if (name.empty() || name == "." || name == "..") name = kUnnamed;
    return std::string(folder) + (folder.ends_with('/') ? "" : "/") + name;
}

}  // namespace ilumerio
