// What the web service told the screen. The commands about contacts are in contacts/ContactCommands.cpp.

#include <algorithm>

#include "xEngine/signin/PeerValues.h"
#include "xEngine/xEngine.h"
#include "xSBC/SBC.h"
#include "xSip/stack/SipStack.h"
#include "xUtil/Log.h"
#include "xUtil/text/Coding.h"

namespace ilumerio {
namespace {

// Named once because both the command table and `PostP2PActivity` depend on it.
constexpr std::string_view kFailedCommand = "P2PFAILED";

// Ties a command's name to its handler and to the state in which it is accepted.
struct PeerCommand {
    std::string_view name;
    void (xEngine::*run)(const NameValues& data);
    bool whileRunning;  ///< It needs the SIP stack and the SBC; the others count only until these exist.
};

}  // namespace

// Only queues the command for the engine, so it returns before the handler has run. A failure is
// also posted to the screen from here, whether or not the engine then acts on it.
void xEngine::PostP2PActivity(const std::string& command, NameValues data) {
    Post<P2PActivityMessage>(command, std::move(data));
    if (command == kFailedCommand) PostToUi<PreloginResponseMessage>(PreloginCommand::Failed);
}

void xEngine::EngineP2PActivity(const P2PActivityMessage& message) {
    // Handlers share one signature, so `AbandonP2P` takes data that it does not use.
    static constexpr PeerCommand kCommands[] = {
        {"P2PSTART", &xEngine::StartP2P, false},
        {kFailedCommand, &xEngine::AbandonP2P, false},
        {"P2P_TERMINATEEXISTINGSESSION", &xEngine::TerminateExistingSession, true},
        {"P2P_CONTACTS", &xEngine::LoadContacts, true},
        {"P2P_ADDCONTACT", &xEngine::AddContact, true},
        {"P2P_DELETECONTACT", &xEngine::DeleteContact, true},
        {"P2P_AUTHORIZE_CONTACT", &xEngine::AuthorizeContact, true},
        {"P2P_DELETEPENDINGCONTACT", &xEngine::DeletePendingContact, true},
        {"P2P_BLOCKCONTACT", &xEngine::BlockContact, true},
        {"P2P_UNBLOCKCONTACT", &xEngine::UnblockContact, true},
    };

    Log(LogModule::Engine, "xEngine::EngineP2PActivity  Processing command %s.\n", message.Command);
    const auto* command = std::ranges::find(kCommands, message.Command, &PeerCommand::name);
    // The SIP stack stands for the SBC as well, since `StartP2P` sets the SBC before it starts the
    // stack.
    const bool running = m_Components.sipStack.Get() != nullptr;
    // The states must be equal: a second "P2PSTART" is dropped while the stack exists, and
    // "P2P_CONTACTS" is dropped before it does. Unknown names are logged and otherwise ignored.
    if (command != std::end(kCommands) && command->whileRunning == running) (this->*command->run)(message.Data);
}

void xEngine::StartP2P(const NameValues& data) {
    StartMedia();

    const MasterConfigP2pSettings p2p = m_Config.GetP2P();
    const auto sbc = std::make_shared<SBC>(SbcParams{
        .reflectorAddress = p2p.Stun,
        .relayServerAddress = p2p.Link,
        .own = {p2p.LocalIp, p2p.LocalPort, p2p.PublicIp, p2p.PublicPort, p2p.Nat},
        .relayKey = m_Service.relayKey,
    });
    if (m_TunnelMode) sbc->SetRelay(p2p.LocalIp, m_TunnelMediaPort);
    // Only the exact text "true" counts as a desktop; a missing value reads as empty and gives
    // false.
    sbc->SetParams(ValueOf(data, "AID"), GetOwnSipId(), ValueOf(data, "Desktop") == "true");
    sbc->SetInstance(ValueOf(data, "AID"));
    m_Components.sbc.Set(sbc);

    // Converted to the base here, since `std::make_shared` would otherwise convert inside the
    // library, where a base that is not public is out of reach.
    PortAllocatorListener& listener = *this;
    m_Components.portAllocator.Set(std::make_shared<PortAllocator>(p2p.Stun, m_Service.relayKey, listener, m_Idle));
    // Comes last, so that the SBC and the port allocator are in place when the stack starts. From
    // then on the table accepts the other commands.
    StartSipStack();
}

void xEngine::AbandonP2P(const NameValues&) {
    m_Components.natSocket.Take();
}

// Relies on the command table, which runs it only while the SIP stack exists: neither the SBC nor
// the stack is checked for null.
void xEngine::TerminateExistingSession(const NameValues& data) {
    if (data.empty()) return;
    const auto sbc = m_Components.sbc.Get();
    const std::string ownId = GetOwnSipId();
    const PeerValues other = PeerValues::Read(data);
    const std::string otherInstance = ValueOf(data, "SID");
    // The other session belongs to the same user, so it is added under our own SIP id and told
    // apart by its AID.
    sbc->AddPeer(ownId, other.aid, other.network);
    sbc->SetInstance(ValueOf(data, "NEWSID"));
    sbc->SetServiceId(otherInstance);
    // Without an instance there is nobody to log out, but the peer and the new instance above have
    // been taken over already.
    if (otherInstance.empty()) return;

    const PeerNetwork& own = sbc->Own();
    // Seven fields in a fixed order, parted by "|": the two ids, then this session's private and
    // public endpoints and its NAT type. Base64 keeps the commas and semicolons of any value out
    // of the notice around it.
    const std::string params = FormatString("%s|%s|%s|%d|%s|%d|%d", ownId, other.aid, own.privateAddress,
                                            own.privatePort, own.publicAddress, own.publicPort, own.natType);
    const std::string notice = FormatString("logout;instance=%s,params=%s", otherInstance, Base64Encode(params));
    // Addressed to our own SIP id; the instance in the notice says which session is meant.
    m_Components.sipStack.Get()->Options(ownId, notice);
}

}  // namespace ilumerio
