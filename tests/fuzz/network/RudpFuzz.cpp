/*
 * Decodes each datagram and drives a receive and a send window with its fields. Both windows last
 * for the whole input, so later datagrams meet the state that earlier ones left.
 */
#include "network/rudp/RudpPacket.h"
#include "network/rudp/RudpWindow.h"
#include "network/rudp/StreamHeader.h"
#include "xUtil/ByteReader.h"

using namespace ilumerio;

// The input is datagrams, each behind one byte of length.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    StreamHeader::Decode({data, size});
    // The parity of the input's size chooses the header form for all its datagrams.
    const RudpCodec codec({.rtpHeader = size % 2 == 1});
    RudpReceiveWindow received(300);
    RudpSendWindow sent(300);
    for (ByteReader reader({data, size}); reader.Remaining() > 0;) {
        Bytes datagram = ToBytes(reader.Take(reader.U8()));
        const auto packet = codec.Decode(datagram);
        if (!packet) continue;
        if (!packet->payload.empty()) received.Store(received.AbsoluteOf(packet->position), packet->payload);
        Bytes read(packet->freeSpace % 64);
        // What was received, at most 63 bytes a round, becomes the data to send.
        sent.Write(ByteView(read).first(received.Read(read)));
        sent.TakeSegment(20, packet->freeSpace);
        if (const int64_t ack = sent.AbsoluteOf(packet->acknowledgement); sent.IsNewAck(ack)) sent.AckTo(ack);
    }
    return 0;
}
