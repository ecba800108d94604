// What the commands read from the service and from the disk: pictures, voice messages and the album file.

#include <cstdlib>

#include "Client/commands/sharing/AlbumStore.h"
#include "Client/protocol/Base64FileCoder.h"
#include "xUtil/text/Coding.h"
#include "xUtil/text/Url.h"

using namespace ilumerio;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = AsText({data, size});
    DecodeTransportText(text);
    DecodeTransportText(UrlDecode(text));
    if (DecodeTransportText(Base64Encode(text)) != text) std::abort();

    if (const auto albums = ParseAlbums(text)) {
        const auto again = ParseAlbums(AlbumsXml(*albums));
        if (!again || again->size() != albums->size()) std::abort();
    }
    return 0;
}
