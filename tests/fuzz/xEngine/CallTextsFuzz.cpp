// What a peer or the tunnel server chooses: an offer's texts, the hand-off text and channel keys.

#include <cstdlib>
#include <filesystem>

#include "tests/xEngine/calls/Offers.h"
#include "xEngine/calls/HandoffText.h"
#include "xEngine/calls/RemoteMedia.h"
#include "xEngine/calls/media/TunnelKey.h"
#include "xEngine/recording/RecordingExporter.h"
#include "xUtil/Bytes.h"

using namespace ilumerio;

namespace {

void Require(bool holds) {
    if (!holds) std::abort();
}

// Works on the text of the path alone. "/in/../x" becomes "/x" and "/in/a/b" has the parent
// "/in/a", so both fail; "/in/" has the right parent but no file name, hence the second condition.
void RequireInsideFolder(const std::filesystem::path& path) {
    Require(path.lexically_normal().parent_path() == "/in" && path.lexically_normal().has_filename());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(AsText({data, size}));

    RequireInsideFolder(RecordOfOffer("id", test::SessionOffer(CodecId::FileTransfer, false, text), "/in").Collab.Path);
    RequireInsideFolder("/in/" + SafeBaseName(text) + ".wav");
    RecordOfOffer(text, test::VideoOffer(text), "/in");

    // A key that parses must be written back exactly as it was read.
    if (const auto key = TunnelKey::Parse(text)) Require(key->First() == text);
    // The reverse direction: any text as the call must survive writing and parsing. The kind runs
    // from 1 to 5; a size of 7 gives 3.
    const TunnelKey ofCall{text, PortDirection::Answer, static_cast<PortKind>(1 + size % 5)};
    Require(TunnelKey::Parse(ofCall.First()) == ofCall);

    MaskMediaKeys(text);
    if (const auto call = ReadHandoffText(text)) WriteHandoffText({*call});
    return 0;
}
