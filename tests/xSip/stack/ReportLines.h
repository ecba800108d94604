#pragma once

#include <atomic>
#include <functional>

#include "xSip/stack/StackCallback.h"
#include "xUtil/text/FormatString.h"
#include "xUtil/text/Text.h"

namespace ilumerio::test {

/// Turns each report of a stack into a line of text.
class ReportLines final : public StackCallback {
public:
    explicit ReportLines(std::function<void(std::string)> onLine) : m_OnLine(std::move(onLine)) {}

    /// What the stack's questions are answered with.
    std::atomic<bool> agrees = true;

    /// Runs inside each question, where the engine would take its own locks. Set it before anything is sent.
    std::function<void()> whileAsked = [] {};

private:
    static std::string Media(const SessionDescription& description) {
        std::string text;
        const auto add = [&](const char* name, const SdpMedia& medium) {
            if (medium.MediaValid) text += FormatString(" %s=%s:%d", name, medium.Address, medium.Port);
        };
        add("audio", description.Audio);
        add("video", description.Video);
        add("data", description.Collab);
        if (!description.Collab.FileName.empty()) text += " file=" + description.Collab.FileName;
        if (!description.MediaKey.empty()) text += " key=" + description.MediaKey;
        return description.FromServer ? text + " server" : text;
    }

    using Text = const std::string&;
    void Say(const std::vector<std::string>& words) { m_OnLine(Join(words, " ")); }

    void OnDone(DoneReason reason) override { Say({"done", std::to_string(static_cast<int>(reason))}); }
    void OnRegistrationStatus(int code) override { Say({"registration", std::to_string(code)}); }
    void OnLoggedOut() override { Say({"logged-out"}); }
    void OnSignOutRequired() override { Say({"own-watchers"}); }
    bool AllowLogoutInstance() override {
        whileAsked();
        return agrees;
    }
    void OnSweeping() override { Say({"sweeping"}); }

    void OnCallArrived(Text callId, SessionDescription&& offer) override {
        Say({"arrived", callId, offer.RemoteSipId + Media(offer)});
    }
    void OnCallStatus(Text callId, CallStatusCode status, std::optional<SessionDescription> description) override {
        static constexpr const char* kNames[] = {
            "Ended",           "EarlyAnswer",     "Answered",         "RequestFailed",     "HoldConfirmed",
            "ResumeConfirmed", "TransferRefused", "TransferAccepted", "TransferRequested", "TransferDone",
            "NoAnswer",        "VideoOffered",    "VideoAdded",       "Ringing",           "Busy",
            "PeerUpdate",      "HandoffAnswered", "HoldRefused",      "ResumeRefused",     "Unconfirmed",
            "PeerHeld",        "PeerResumed"};
        Say({"call", callId, kNames[static_cast<int>(status)] + (description ? Media(*description) : "")});
    }
    void OnCallBusy(Text callId, int code) override { Say({"busy", callId, std::to_string(code)}); }
    void OnCallKeys(Text callId, const CryptoInfo& audio, const CryptoInfo&) override {
        Say({"keys", callId, audio.Key});
    }
    bool OnTransferRequested(Text callId, Text target) override {
        whileAsked();
        const bool accepted = agrees;
        Say({"transfer", callId, target});
        return accepted;
    }
    void OnTransferDone(Text callId) override { Say({"transferred", callId}); }
    bool HasSingleActiveCall() override {
        whileAsked();
        return agrees;
    }
    void OnMediaRemoved(Text callId, Text medium) override { Say({"media-removed", callId, medium}); }
    void OnVideoRemoved(Text callId) override { Say({"video-failed", callId}); }
    void OnDtmf(char digit, int durationMs) override { Say({"dtmf", {digit}, std::to_string(durationMs)}); }
    void OnPendingRequest(Text target, int code) override { Say({"info-answer", target, std::to_string(code)}); }
    void OnPendingRequestNamed(Text user, Text name) override { Say({"pending", user, name}); }

    void OnInstantMessage(Text sender, Text type, Text body) override {
        Say({"message", sender, type, Join(Split(Trimmed(body), '\n'), "|")});
    }
    void OnHtmlResponse(Text target, Text body) override { Say({"undelivered", target, body}); }
    void OnMessageWaiting(const MessageSummary& summary) override {
        Say({"voicemail", std::to_string(summary.voiceNew)});
    }

    void OnWatcher(Text user, Text event, Text status, Text) override { Say({"watcher", user, event, status}); }
    void OnPresence(Text user, Text presence) override { Say({"presence", user, presence}); }
    void OnPresenceLost(Text user) override { Say({"presence-lost", user}); }
    void OnPeerUnreachable(Text user) override { Say({"unreachable", user}); }
    void OnBuddyAccepted(Text user) override { Say({"accepted", user}); }
    void OnBuddyRemoved(Text user) override { Say({"removed", user}); }
    void OnSIPBuddyList(Text source, const std::vector<std::string>& buddies) override {
        Say({"contacts", source, Join(buddies, ",")});
    }
    void OnExtensionState(Text extension, bool ended) override {
        Say({"extension", extension, ended ? "idle" : "busy"});
    }

    const std::function<void(std::string)> m_OnLine;
};

}  // namespace ilumerio::test
