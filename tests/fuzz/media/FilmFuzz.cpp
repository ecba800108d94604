/*
 * Tries the input as a WMV profile, as a sound file read frame by frame, and as a film stream from
 * a peer. The three uses are independent and each starts from the first byte.
 */
#include "media/recording/WavFrameReader.h"
#include "media/recording/WmvProfile.h"
#include "media/video/MediaKind.h"
#include "media/video/PeerSourceFilter.h"
#include "platform/system/Files.h"
#include "tests/support/TempFolder.h"
#include "xUtil/ByteReader.h"

using namespace ilumerio;

// For the stream, the first three bytes are the film's kind, tail offset and lead size.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const test::TempHome home;
    WmvProfile::Decode(AsText({data, size}));
    OpenFile(home.Path("sound"), OpenMode::Overwrite).WriteAll({data, size});
    WavFrameReader sound;
    for (sound.Open(home.Path("sound"), 10); !sound.IsDone();)
        sound.ReadFrame();

    ByteReader reader({data, size});
    const auto kind = static_cast<MediaKind>(reader.U8());
    // The braces read the second and third bytes in that order. A second byte of 3 gives a tail
    // offset of 48.
    const StreamHeader claimed{
        .fileSize = static_cast<uint32_t>(size), .tailOffset = reader.U8() * 16u, .leadSize = reader.U8()};
    const auto header = StreamHeader::Decode(claimed.Encode());
    if (!header || !ContainerOf(kind)) return 0;
    PeerSourceFilter source(*header);
    source.Append(reader.Rest());
    // Reading happens on this thread, so nothing could be appended while Open waits for more.
    source.EndOfInput();
    graph::Demuxer().Open(source, ContainerOf(kind));
    return 0;
}
