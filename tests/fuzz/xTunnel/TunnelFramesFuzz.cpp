// A tunnel connection's bytes, from either end and in pieces: the frames read must encode to the same bytes again.

#include <cstdlib>

#include "xTunnel/TunnelFrame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ilumerio;
    ByteReader input({data, size});
    const size_t pieceSize = input.U8() + 1;
    const ByteView stream = input.Rest();
    for (const auto sender : {TunnelFrameReader::Sender::Client, TunnelFrameReader::Sender::Server}) {
        TunnelFrameReader reader(sender);
        std::string rewritten;
        for (ByteReader pieces(stream); pieces.Remaining() > 0;) {
            reader.Append(pieces.Take(std::min(pieceSize, pieces.Remaining())));
            while (const auto frame = reader.Next())
                rewritten += AsText(frame->Encode());
        }
        if (!AsText(stream).starts_with(rewritten)) std::abort();
    }
    return 0;
}
