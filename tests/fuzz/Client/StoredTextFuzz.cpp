// What the commands read from the service and from the disk: pictures, voice messages and the album file.

#include <cctype>
#include <cstdlib>
#include <string>
#include <string_view>

#include "Client/commands/sharing/AlbumStore.h"
#include "Client/protocol/Base64FileCoder.h"
#include "xUtil/text/Coding.h"
#include "xUtil/text/Url.h"

using namespace ilumerio;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = AsText({data, size});
    // What is outside the alphabet is skipped, wherever it stands, and lines of any length decode alike.
    std::string bare, lined;
    for (const char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c)) || std::string_view("_+/=").find(c) != std::string_view::npos)
            bare += c;
    }
    for (size_t start = 0; start < bare.size(); start += 76)
        lined.append(bare, start, 76).append("\r\n");
    const std::string decoded = DecodeTransportText(text);
    if (DecodeTransportText(bare) != decoded || DecodeTransportText(lined) != decoded) std::abort();
    DecodeTransportText(UrlDecode(text));
    if (DecodeTransportText(Base64Encode(text)) != text) std::abort();

    if (const auto albums = ParseAlbums(text)) {
        const auto again = ParseAlbums(AlbumsXml(*albums));
        if (!again || again->size() != albums->size()) std::abort();
    }
    return 0;
}
