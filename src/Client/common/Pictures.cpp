/*
 * Maps a SIP id to a file in the user's "pics/" folder, and that file to a URL when it has
 * content.
 */
#include "Client/common/Pictures.h"

#include "Client/protocol/FilePaths.h"
#include "platform/system/Files.h"
#include "platform/system/Folders.h"
#include "xUtil/crypto/Digests.h"

namespace ilumerio {

std::string GetPicturesFolder() {
    std::string folder = GetUserFolder() + "pics/";
    CreateFolder(folder);
    return folder;
}

// Hashing leaves only hex digits, so characters such as ":" in the id never reach the file name.
std::string PictureFileOf(const std::string& sipId) {
    return GetPicturesFolder() + Md5Hex(sipId) + ".jpg";
}

std::optional<std::string> PictureUrlOf(const std::string& sipId) {
    const std::string path = PictureFileOf(sipId);
    return FileSizeOf(path) > 0 ? std::optional(FileUrl(path)) : std::nullopt;
}

}  // namespace ilumerio
