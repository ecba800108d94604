// The video engine on a host of the rig, driven by lines. Each command is answered by a line that begins with its name.

#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include "network/nat/RelayHeader.h"
#include "platform/graph/GeneratedCamera.h"
#include "tests/support/Screen.h"
#include "tests/xVideo/Fixtures.h"
#include "xVideo/Video.h"
#include "xVideo/codec/VideoCodec.h"
#include "xVideo/rtp/RtpVideoTransport.h"
#include "xVideo/rtp/VideoSocket.h"

namespace ilumerio::test {
namespace {

constexpr WindowHandle kWindow = 1;
constexpr uint16_t kPort = 6000;
constexpr graph::Size kCif{352, 288};

template <typename T = std::string>
T Next(std::istream& words) {
    T word{};
    words >> word;
    return word;
}

struct Stream {
    Stream(std::istream& words, VideoCodec::Role role, uint16_t localPort)
        : socket(CreateBoundSocket({kAnyAddress, localPort})) {
        settings.socket = &socket;
        settings.codec = VideoCodecFromName(Next(words));
        settings.payloadType = Next<int>(words);
        file.open(Next(words), std::ios::binary);
        codec.Configure({.codec = settings.codec, .size = kCif, .bitRate = 900'000, .gop = 10});
        codec.Open(role);
    }

    void Write(ByteView bytes) { file << AsText(bytes); }

    UdpSocket socket;
    RtpTransportSettings settings;
    std::ofstream file;
    VideoCodec codec;
};

/// send CODEC PAYLOAD-TYPE FILE PICTURES: to the local video port; the file gets the encoded frames.
void Send(std::istream& words) {
    Stream stream(words, VideoCodec::Role::Encoder, 0);
    stream.settings.destination = {kLoopbackAddress, kPort};
    const auto transport = RtpVideoTransport::Open(RtpVideoTransport::Role::Sending, stream.settings);
    for (int index = 0, count = Next<int>(words); index < count; ++index) {
        const graph::Sample frame = stream.codec.Encode(BusyPicture(index, kCif)).value();
        stream.Write(frame.Data());
        transport->SendFrame(frame.Data());
        std::this_thread::sleep_for(graph::FrameDuration(30));
    }
}

/// receive CODEC PAYLOAD-TYPE FILE PICTURES: the file gets the decoded pictures.
void Receive(std::istream& words) {
    Stream stream(words, VideoCodec::Role::Decoder, kPort);
    const auto transport = RtpVideoTransport::Open(RtpVideoTransport::Role::Receiving, stream.settings);
    const Poller poller;
    for (int missing = Next<int>(words); missing > 0;) {
        transport->ReceiveOnce(poller);
        while (const auto frame = transport->GetFrame()) {
            stream.Write(stream.codec.Decode(*frame).value_or(graph::Sample()).Data());
            --missing;
        }
    }
}

/// host|attend SIP-ID PEER-ADDRESS RELAY-ADDRESS|- PARTY...: the parties by position, with "-" for an empty place.
void Confer(Video& video, bool host, std::istream& words) {
    const std::string sipId = Next(words);
    CallMedia media{.LocalPort = kPort, .RemoteAddress = Next(words), .RemotePort = kPort};
    CallRelayInfo relay{.RelayLinkAddress = Next(words), .RelayLinkPort = kRelayPort, .MediaKey = "sixteen letters."};
    relay.Relay = relay.ViaRelayServer = relay.RelayLinkAddress != "-";
    std::ranges::copy(media.RemoteAddress, relay.VRoutingHdr.begin());
    media.Layout.Local.Parent = kWindow;
    std::string party;
    for (uint32_t position = 0; words >> party; ++position)
        if (party != "-") media.Layout.Parties[position] = {party, 0x11111111 * (position + 1)};
    host ? video.CutCallPathTX(media, sipId, relay) : video.CutCallPathRX(media, sipId, relay);
}

void Serve() {
    const Screen screen;
    Video video("");
    for (std::string line; std::getline(std::cin, line);) {
        std::istringstream words(line);
        const std::string command = Next(words);
        if (command == "send") Send(words);
        if (command == "receive") Receive(words);
        if (command == "camera") graph::InstallGeneratedCamera({.colour = Next<uint32_t>(words)});
        if (command == "host" || command == "attend") Confer(video, command == "host", words);
        if (command == "drop") video.DropMediaPath(Next(words));
        std::cout << command;
        for (const Screen::Tile& tile : screen.Tiles(kWindow))
            std::cout << ' ' << tile.rect.left << ',' << tile.rect.top << ',' << tile.Colour();
        std::cout << std::endl;
    }
}

}  // namespace
}  // namespace ilumerio::test

int main() {
    ilumerio::test::Serve();
}
