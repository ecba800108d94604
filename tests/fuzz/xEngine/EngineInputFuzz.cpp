// The input as the body of every kind of message, and as the data of "P2P_CONTACTS".

#include <semaphore>

#include "tests/support/TempFolder.h"
#include "xEngine/signin/PeerValues.h"
#include "xEngine/xEngine.h"
#include "xSBC/SBC.h"
#include "xUtil/text/Text.h"

using namespace ilumerio;

namespace {

// Turns the SignedOut event into a semaphore that ReceiveMessages waits on; other events are
// dropped.
struct Sink final : UiSink {
    void PostEngineEvent(std::unique_ptr<EngineEvent> event) override {
        if (event->Type<EngineEventType>() == EngineEventType::SignedOut) signedOut.release();
    }

    std::binary_semaphore signedOut{0};
};

void ReceiveMessages(const std::string& body) {
    static const test::TempFolder folder;
    // Declared before the engine so that it is destroyed after it, since the engine is given its
    // address in Init.
    Sink sink;
    xEngine engine("", {.relayKey = "0123456789abcdef"}, folder.Path());
    engine.Init(&sink);
    engine.GetMasterConfig().SetSipCredentials("ann", "");
    // A balance request and a group chat are begun first, so that the messages below reach an
    // engine with work under way.
    engine.RequestBalance("ann", "", "0");
    engine.StartGroupChat("1", {"ann", "bob"});
    for (const char* type :
         {"text/html", "text/plain", "text/status", "text/whiteboard+xml", "confim/p2p+xml",
          "application/im-iscomposing+xml", "application/synchronizing+xml", "application/sweeping+xml"}) {
        engine.GetStackCallback().OnInstantMessage("ann", type, body);
    }
    engine.GetStackCallback().OnDone(DoneReason::SignedOut);
    // Blocks until the engine has posted SignedOut, which may be before or after this line is
    // reached. If that event never came, the run would hang here.
    sink.signedOut.acquire();
}

void LoadContacts(const std::string& text) {
    NameValues data;
    // Each line is one name and value, cut at the first "=": "a=b=c" gives "a" and "b=c".
    for (const std::string& field : Split(text, '\n'))
        data.insert(SplitAtFirst(field, "="));
    SBC sbc({.relayKey = "0123456789abcdef"});
    for (const auto& [peer, state] : ReadContactList(data))
        sbc.AddPeer(peer.sipId, peer.aid, peer.network);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(AsText({data, size}));
    ReceiveMessages(text);
    LoadContacts(text);
    return 0;
}
