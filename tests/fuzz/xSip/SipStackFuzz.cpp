// Whole messages, separated by zero bytes, for a stack that is in the middle of its work. The first byte of each
// chooses the path (its lowest bit) and a method (the rest): "$ID" stands for the headers that answer our open request
// of it.

#include "tests/xSip/stack/StackClient.h"
#include "xSip/stack/UserAgent.h"

namespace {

using namespace ilumerio;
using namespace ilumerio::sip_stack;

std::string HeadersAnswering(const TransactionTable& transactions, SipMethod method) {
    const Transaction* open =
        transactions.FindIf([&](const Transaction& t) { return t.Method() == method && !t.IsCompleted(); });
    if (!open) return {};
    const SipMessage& request = open->Message();
    return FormatString(
        "Via: SIP/2.0/UDP h;branch=%s\r\nFrom: <sip:me@x>;tag=%s\r\nTo: <sip:bob@x>;tag=f\r\nCall-ID: %s\r\nCSeq: %d "
        "%s\r\n",
        request.Branch(), request.FromTag(), request.CallId(), request.CSeq(), MethodName(method));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    UdpSockTimer unboundSocket;
    // Kept between runs, since its key schedules would take most of the time.
    static SBC sbc({.relayKey = "key"});
    if (sbc.Identity().empty()) sbc.SetParams("key", "me", true);
    sbc.ResetPeer("bob");
    sbc.AddPeer("bob", "key", {"10.0.0.8", 1, "10.0.0.9", 1});
    test::ReportLines reports([](const std::string&) {});
    SipStackConfig config = test::Account("me", "10.0.0.2");
    config.p2pMode = true;

    UserAgent agent;
    agent.core.StartQueue(&reports);
    std::string callId = "out";
    agent.Lock()->core.videoFormats = {{VideoSize::Cif, 30, "H263-1998"}};
    agent.Lock()->registration.Start(config, &unboundSocket, &sbc);
    agent.Lock()->registration.Dialout(config, {});
    agent.Lock()->outgoing.Invite(callId, {.remoteParty = "carol", .media = {{.port = 4000}}}, {});
    agent.Lock()->subscriptions.Subscribe("bob", "presence");
    agent.Lock()->signalling.SendActive("bob", 1);

    for (const std::string& part : Split(AsText({data, size}), '\0')) {
        if (part.empty()) continue;
        const auto choice = static_cast<uint8_t>(part[0]);
        std::string text = part.substr(1);
        ReplaceFirst(text, "$ID",
                     HeadersAnswering(agent.Lock()->core.transactions, static_cast<SipMethod>(choice / 2 % 16)));
        agent.Lock()->HandleSIPMessage({choice % 2 ? SipPath::Dialout : SipPath::Main, text, {0x0A000009, 1}});
        if (choice & 0x20) agent.Lock()->incoming.Ok("c", {{.port = 4000}});
        if (choice & 0x40) agent.Lock()->changes.AnswerPendingInvite("c", LocalStream{.port = 4002});
        if (choice & 0x80) agent.Lock()->incoming.EndCall(callId);
    }
    Clock::Advance(std::chrono::minutes(2));
    agent.Lock()->core.timers.RunDue();
    agent.core.StopQueue();
    return 0;
}
