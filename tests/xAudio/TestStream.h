#pragma once

#include "xAudio/mediapath/stream/MediaStream.h"

namespace ilumerio::test {

/// Keeps what a stream sends, and lets a test hand it datagrams.
struct FakeTransport : MediaTransport {
    void Attach(Listener& attached) override { listener = &attached; }
    void SendRtp(ByteView prefix, ByteView packet) override {
        rtp.push_back(ByteWriter().Append(prefix).Append(packet).Take());
    }
    void SendRtcp(ByteView packet) override { rtcp.push_back(ToBytes(packet)); }

    Listener* listener = nullptr;
    std::vector<Bytes> rtp, rtcp;
};

/// Without any protection.
inline StreamInfo PlainInfo(std::string_view codec = "PCMU") {
    static const CodecManager codecs;
    StreamInfo info{.codec = codecs.GetDefaultParam(codecs.FindByName(codec).value()).value(), .ssrc = 77};
    info.codec.detectSilence = info.codec.conceal = false;
    info.sendPayloadType = info.codec.info.payloadType;
    info.protection.headerEncrypt = false;
    return info;
}

struct TestStream {
    explicit TestStream(const StreamInfo& info) {
        auto transport = std::make_unique<FakeTransport>();
        wire = transport.get();
        stream = MediaStream::Create(CodecManager(), info, std::move(transport));
        Hear();
    }

    void Say(int16_t value = 1000, int frames = 1) const {
        std::vector<int16_t> samples(stream->info().samplesPerFrame, value);
        for (int i = 0; i < frames; ++i)
            stream->putFrame({FrameType::Audio, samples});
    }

    std::vector<int16_t> Hear() const {
        std::vector<int16_t> samples(stream->info().samplesPerFrame);
        AudioFrame frame{FrameType::None, samples};
        stream->getFrame(frame);
        return samples;
    }

    bool Receive(Bytes datagram) const { return wire->listener->OnRxRtp(datagram); }

    void DeliverTo(const TestStream& other) const {
        for (const Bytes& datagram : std::exchange(wire->rtp, {}))
            other.Receive(datagram);
    }

    FakeTransport* wire;
    std::unique_ptr<MediaStream> stream;
};

inline Bytes Rtp(uint16_t sequence, ByteView payload, int payloadType = 0) {
    ByteWriter writer;
    RtpHeader{payloadType, false, sequence, sequence * 160U, 5}.Encode(writer);
    return writer.Append(payload).Take();
}

}  // namespace ilumerio::test
