// One end of an album share against a peer that sends the input and then closes. The first byte chooses the end, the
// request of a viewer and the offer of a sharer; the rest is what the peer sends.

#include "activities/album/AlbumReceiver.h"
#include "activities/album/AlbumSender.h"
#include "platform/net/Poller.h"
#include "platform/system/Files.h"
#include "tests/support/TempFolder.h"

using namespace ilumerio;
using enum AlbumMessageType;

namespace {

constexpr int kAlbumPort = 5000;
constexpr int kPeerPort = 5002;
constexpr std::string_view kPicture =
    "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02D\x01\x00;";

struct Quiet : ChannelEventSink, AlbumListener {
    void OnChannelEvent(const std::string&, ChannelEventCode) override {}
};

struct Outcome : RudpStateListener {
    void OnStateChanged(RudpState state) override {
        // Any state but Accepting sets the event, so a failed connection ends the wait as well as
        // an established one.
        if (state != RudpState::Accepting) known.Set();
    }
    SyncEvent known;
};

ActivitySession AlbumEnd(ChannelEventSink& sink) {
    return {"call",
            sink,
            {.localAddress = "127.0.0.1", .localPort = kAlbumPort, .peerHost = "127.0.0.1", .peerPort = kPeerPort}};
}

// The ports mirror those of AlbumEnd: what is local there is the peer here.
RudpSettings Peer(bool blocking) {
    return {.localAddress = "127.0.0.1",
            .localPort = kPeerPort,
            .peerHost = "127.0.0.1",
            .peerPort = kAlbumPort,
            .blocking = blocking};
}

void Say(RudpConnection& peer, ByteView said) {
    // Waits up to ten seconds for the acknowledgements, so that closing does not cut off what was
    // written. Without a connection nothing is sent, and the peer just closes.
    if (peer.State() == RudpState::Established && peer.WriteAll(said)) peer.WaitAllAcked(std::chrono::seconds(10));
    peer.Close();
}

void FuzzViewer(const test::TempFolder& folder, uint8_t choice, ByteView said) {
    constexpr AlbumMessageType kRequests[] = {GetThumbnails, GetPictures,  GetPicture, GetThumbnail,
                                              GetList,       ChangeFolder, Upload};
    // Seven requests share the choices, so a first byte of 12 gives choice 6, the upload.
    const AlbumMessageType type = kRequests[choice % std::size(kRequests)];
    // An upload reads a file of the viewer's own, so one must exist.
    WriteFileAtomically(folder.Path("upload"), "uploaded bytes");
    const std::string text = type == Upload ? folder.Path("upload") : type == ChangeFolder ? "//inner" : "/p/a.gif";

    Outcome outcome;
    RudpConnection sharer(Peer(false), &outcome);
    // The peer does not block, so Accept returns and the viewer can be started on this same
    // thread.
    sharer.Accept();
    Quiet quiet;
    AlbumReceiver viewer(AlbumEnd(quiet), folder.Path("album"), quiet);
    // More requests than the input can answer, so that the viewer ends by itself once the peer has closed.
    for (size_t i = 0; i < said.size() / 8 + 2; ++i)
        viewer.Request({type, text});
    viewer.Start();
    // Say looks at the state only once, so the outcome must be known first.
    outcome.known.Wait();
    Say(sharer, said);
    viewer.Join();
}

void FuzzSharer(const test::TempFolder& folder, uint8_t choice, ByteView said) {
    CreateFolder(folder.Path("root/inner"));
    CreateFolder(folder.Path("work"));
    WriteFileAtomically(folder.Path("root/a.gif"), kPicture);
    WriteFileAtomically(folder.Path("root/notes.txt"), "no picture");
    // One picture, one file that is none, and one path that does not exist.
    AlbumOffer offer{.files = {folder.Path("root/a.gif"), folder.Path("root/notes.txt"), folder.Path("missing.png")},
                     .workFolder = folder.Path("work")};
    // Remainder 0 keeps the default mode and has no root folder. First bytes 1, 3 and 5 give
    // choices 0, 1 and 2, and so reach all three cases.
    if (choice % 3 == 1) offer.mode = AlbumShareMode::ListOnly;
    if (choice % 3 == 2) {
        offer.rootFolder = folder.Path("root");
        offer.mode = AlbumShareMode::WithUploads;
    }

    Quiet quiet;
    // Holds the peer's port before the sharer starts, so that its first probe is not missed.
    UdpSocket lookout = UdpSocket::Bind(Endpoint::From("127.0.0.1", kPeerPort));
    AlbumSender sharer(AlbumEnd(quiet), offer, quiet);
    sharer.Start();
    // Its first probe says that it listens.
    PollItem probe{lookout.Descriptor()};
    Poller().Wait({&probe, 1}, std::chrono::seconds(10));
    // Frees the port, which the viewer's connection needs next. This happens after ten seconds
    // even if no probe came.
    lookout = {};
    // Blocking, so that the outcome is known when Connect returns and Say can read the state
    // without a listener.
    RudpConnection viewer(Peer(true));
    viewer.Connect();
    Say(viewer, said);
    sharer.Join();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first byte is read below, so an empty input has nothing to choose with.
    if (size == 0) return 0;
    // A new folder for each input, so that files of one run cannot affect the next.
    const test::TempFolder folder;
    const ByteView said(data + 1, size - 1);
    if (data[0] % 2 == 0) {
        FuzzViewer(folder, data[0] / 2, said);
    } else {
        FuzzSharer(folder, data[0] / 2, said);
    }
    return 0;
}
