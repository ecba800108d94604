// Every SIP MESSAGE ends here, whatever it carries.

#include <algorithm>

#include "xEngine/calls/CallEvents.h"
#include "xEngine/calls/CallRequests.h"
#include "xEngine/messages/ConfIM.h"
#include "xEngine/messages/Notices.h"
#include "xEngine/xEngine.h"
#include "xSip/stack/SipStack.h"
#include "xUtil/Log.h"
#include "xUtil/text/Coding.h"
#include "xUtil/text/Text.h"

namespace ilumerio {
namespace {

// One row of the dispatch table: which handler takes a content type. Without a feature the handler
// runs regardless of the account's feature bits, and has to check them itself if it cares, as
// ReceiveBalance does.
struct MessageKind {
    std::string_view contentType;  ///< Parameters may follow it.
    void (xEngine::*receive)(const IMReceivedMessage& message);
    std::optional<FeatureBit> feature;  ///< While it is off, the sender is told so.
};

}  // namespace

// Hands a message to the handler of its content type. A type without a row is logged and dropped,
// with no reply to the sender.
void xEngine::EngineIMRecvd(const IMReceivedMessage& message) {
    static constexpr MessageKind kKinds[] = {
        {kHtmlContentType, &xEngine::ReceiveChatLine, FeatureBit::Chat},
        {"text/whiteboard+xml", &xEngine::ReceiveWhiteboard, FeatureBit::Whiteboard},
        {"application/im-iscomposing+xml", &xEngine::ReceiveTyping, FeatureBit::Chat},
        {ConfIM::kContentType, &xEngine::OnGroupChatMessage},
        {"text/plain", &xEngine::ReceivePlainText, FeatureBit::Chat},
        {"text/status", &xEngine::ReceiveBalance},
        {kSynchronizationContentType, &xEngine::ReceiveSynchronization},
        {"application/sweeping+xml", &xEngine::ReceiveSweeping},
    };

    Log(LogModule::Sip, "xEngine::EngineIMRecvd -- Got an IM message with type: %s.", message.ContentType);
    // Compares only the start, so "text/plain; charset=utf-8" finds the "text/plain" row. The
    // first match wins: a type that begins with another row's type must stand before that row.
    const auto* kind = std::ranges::find_if(
        kKinds, [&](const MessageKind& candidate) { return StartsWith(message.ContentType, candidate.contentType); });
    if (kind == std::end(kKinds)) return;
    if (!kind->feature || IsFeatureOn(GetFeatureBits(), *kind->feature)) {
        (this->*kind->receive)(message);
    } else if (message.Body != kNotSupportedReply) {  // Two clients without chat would answer each other for ever.
        SendFeatureNotSupported(message.From);
    }
}

void xEngine::ReceiveChatLine(const IMReceivedMessage& message) {
    // The repaired line serves both the UI and the tone search. The search relies on the closing
    // "</font>", not on the opening tag.
    const std::string line = RepairMarkup(message.Body, "<font");
    PostToUi<IMNoticeMessage>(Base64Encode(line), IMNoticeCode::Chat, message.From, IsBuddy(message.From));
    if (m_UserData.GetPreferences().PlaySoundWhenContactSendsMessage == "1") PlayNoticeTone("imarrived.mp3");
    // May come on top of the arrival sound. A line that names "Gong Sound" plays
    // dumdeedums/gong.mp3.
    if (const auto tone = FunToneOf(line); !tone.empty()) PlayNoticeTone(FormatString("dumdeedums/%s.mp3", tone));
}

// Wraps the text in font markup, so that the UI gets plain messages in the same form as HTML chat
// lines. Unlike ReceiveChatLine it plays no sound.
void xEngine::ReceivePlainText(const IMReceivedMessage& message) {
    const std::string line = FormatString(R"(<font face="Arial" size="12" color="#004080">%s</font>)", message.Body);
    PostToUi<IMNoticeMessage>(Base64Encode(line), IMNoticeCode::Chat, message.From, IsBuddy(message.From));
}

void xEngine::ReceiveWhiteboard(const IMReceivedMessage& message) {
    // The repair must come first: a body that begins with "wb>" becomes "<dwb>" again, and only
    // then can the opening tag be found.
    const std::string strokes = TextBetween(RepairMarkup(message.Body, "<dwb"), "<dwb>", "</dwb>");
    PostToUi<IMNoticeMessage>(strokes, IMNoticeCode::Whiteboard, message.From, true);
}

void xEngine::ReceiveTyping(const IMReceivedMessage& message) {
    Log(LogModule::Sip, "xEngine::EngineCallAction -- Got an Typing message.");
    // Capitals make the tags match in any case, and the state reaches the UI in capitals too:
    // "active" arrives as "ACTIVE".
    const std::string state = TextBetween(ToUpper(message.Body), "<STATE>", "</STATE>");
    PostToUi<IMNoticeMessage>(state, IMNoticeCode::Typing, message.From, true);
}

void xEngine::OnGroupChatMessage(const IMReceivedMessage& message) {
    if (message.ContentType == ConfIM::kContentType) m_GroupChats.Receive(GetOwnSipId(), message.From, message.Body);
}

void xEngine::ReceiveBalance(const IMReceivedMessage& message) {
    // The server is the one that RequestBalance stored. The test for an empty sender keeps a
    // message without one from matching a server that is not set.
    const bool fromServer = !message.From.empty() && message.From == m_BalanceServer.Get();
    if (!fromServer || !IsFeatureOn(GetFeatureBits(), FeatureBit::Balance)) return;
    // From "<b>12.50;30</b>" the balance is "12.50" and the expiry "30". The balance travels in
    // the field where other notices carry the sender.
    const auto [balance, expiry] = SplitAtFirst(Trimmed(TextBetween(message.Body, ">", "</"), " "), ";");
    PostToUi<IMNoticeMessage>(expiry, IMNoticeCode::Balance, balance, false);
}

void xEngine::ReceiveSynchronization(const IMReceivedMessage& message) {
    const auto notice = ReceivedNotice::Parse(message.Body);
    if (!notice) return;
    // This type is a request to the engine, not news for the user: whether or not it is granted,
    // nothing goes on to the UI.
    if (notice->type == "Sweeping") {
        if (notice->feature == "appshare" && IsPeerOfCall(message.From, notice->callId)) {
            Post<ResetMediaMessage>(notice->feature, notice->callId);
        }
        return;
    }
    // A departure counts only if the sender is the remote party of a call in a video conference.
    // The lock lives in this block, so it is released before the event is posted.
    if (notice->type == "VideoConference" && notice->status == "left") {
        const auto calls = m_Calls.Lock();
        const bool inConference = std::ranges::any_of(calls->Records, [&](const auto& entry) {
            return entry.second.Collab.VideoConference && entry.second.RemoteSipId == message.From;
        });
        if (!inConference) return;
    }
    PostToUi<BuddyDataEvent>(message.From, notice->status, notice->type, notice->data);
}

bool xEngine::IsPeerOfCall(const std::string& sender, const std::string& callId) {
    // A restart opens the share anew, so nobody else may ask for one, nor for a call that it does not know.
    const auto calls = m_Calls.Lock();
    const CallRecord* call = calls->Find(callId);
    // An empty sender is refused by itself, as it would otherwise equal the empty peer of a call
    // that has none yet.
    return call && !sender.empty() && call->RemoteSipId == sender;
}

void xEngine::ReceiveSweeping(const IMReceivedMessage& message) {
    // Only another instance of the same account may hand calls over.
    if (message.From.empty() || message.From != GetOwnSipId()) return;
    HandoffState(TextBetween(message.Body, "<E>", "</E>"), TextBetween(message.Body, "<S>", "</S>"));

    // What follows only writes the buddies' presence to the log, so the handoff above takes effect
    // even without a stack.
    const auto stack = m_Components.sipStack.Get();
    if (!stack) return;
    for (const Buddy& buddy : m_Buddies.All())
        Log(LogModule::Engine, "Sweeping: Presence of %s is %s.\n", buddy.sipId, stack->GetPresence(buddy.sipId));
}

}  // namespace ilumerio
