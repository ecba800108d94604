#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "model/ChannelEventSink.h"
#include "model/SpeakerSettings.h"
#include "settings/MasterConfig.h"
#include "settings/ServiceConfig.h"
#include "settings/UserDataConfig.h"
#include "xEngine/UiChannel.h"
#include "xEngine/calls/CallContext.h"
#include "xEngine/calls/CallEvents.h"
#include "xEngine/calls/CallRequests.h"
#include "xEngine/calls/CallTable.h"
#include "xEngine/calls/FeatureEvent.h"
#include "xEngine/components/Components.h"
#include "xEngine/contacts/BuddyList.h"
#include "xEngine/contacts/OwnPresence.h"
#include "xEngine/events/ChannelEvents.h"
#include "xEngine/events/ContactEvents.h"
#include "xEngine/events/MessageEvents.h"
#include "xEngine/events/PortEvents.h"
#include "xEngine/events/SignInEvents.h"
#include "xEngine/events/StackEvents.h"
#include "xEngine/messages/FeatureBits.h"
#include "xEngine/messages/GroupChats.h"
#include "xEngine/playback/RadioReporter.h"
#include "xEngine/ports/PortTable.h"
#include "xEngine/signin/Accounts.h"
#include "xUtil/sync/FifoThread.h"
#include "xUtil/sync/Guarded.h"

namespace ilumerio {

struct WindowPlacement;

/// In front of a voice message's id, it makes the handle of its playback.
inline constexpr char kVoiceMessagePrefix[] = "VMSG.";

enum class MediaDevice { Audio = 0, Video = 1 };

enum class SessionKind {
    RefreshOnly = 0,
    Call = 1,
    FileTransfer = 2,
    AppShare = 3,
    DesktopShare = 4,
    VideoConference = 5
};

enum class ContactNotice { Deleted = 0, Plain = 1 };

/// Everything behind the user interface, for one sign-in: after signing out, make a new one.
///
/// The public operations are for the UI thread, and those that need a component do nothing while it is absent. What
/// the components report is queued for the engine's own thread, the "Engine FIFO", where the handlers run one at a
/// time. What the user must see leaves as events for the `UiSink`. docs/architecture.md has the lock order.
class xEngine final : public ChannelEventSink,
                      private PortAllocatorListener,
                      private FifoHandler,
                      private CallHost,
                      private GroupChats::Listener {
public:
    /// Loads the configuration from the user's folder.
    xEngine(std::string installFolder, ServiceConfig service);

    /// `userFolder` ends in "/".
    xEngine(std::string installFolder, ServiceConfig service, const std::string& userFolder);

    /// Ends whatever still runs, telling neither the peers nor the UI.
    ~xEngine() override;

    /// Starts the engine's thread. The sink must outlive the engine.
    bool Init(UiSink* sink);

    MasterConfig& GetMasterConfig() { return m_Config; }
    UserDataConfig& GetUserDataConfig() { return m_UserData; }
    const ServiceConfig& GetServiceConfig() const { return m_Service; }
    std::string GetOwnSipId() const { return m_Config.GetSip().UserName; }

    /// Null until the media components have started.
    std::shared_ptr<SoundPlayer> GetSoundPlayer() const { return m_Components.soundPlayer.Get(); }

    /// Where the SIP stack reports.
    StackCallback& GetStackCallback();

    /// Runs the shares with `sharing` until signing in or out replaces it: a test's stand-in.
    void SetDesktopShareController(std::shared_ptr<DesktopShareController> sharing) {
        m_Components.sharing.Set(std::move(sharing));
    }

    void OnChannelEvent(const std::string& channel, ChannelEventCode code) override;

    // Signing in and out.

    /// Answers with a `PreloginResponseMessage`, or a `RegisterResponseMessage` when there is no network. False when
    /// the preferences that were saved before it could not be written for the user.
    bool SignIn(const std::string& login, const std::string& password, bool autoLogin);

    /// "P2PSTART", "P2PFAILED" and the "P2P_..." commands about contacts and other instances.
    void PostP2PActivity(const std::string& command, NameValues data);

    /// Answers with the signal `SignedOut`. False before `Init`.
    bool SignOut();

    /// Counts only when it comes before "P2PSTART".
    void SetPstnAccount(PstnAccount account) { m_PstnAccount.Set(std::move(account)); }
    void SetFtpDetails(FtpDetails details) { m_FtpDetails.Set(std::move(details)); }
    void SetFeatureBits(std::string bits) { m_FeatureBits.Set(std::move(bits)); }
    std::string GetFeatureBits() const { return m_FeatureBits.Get(); }
    void SetDoNotDisturb(bool on) { m_DoNotDisturb = on; }

    /// Applies the saved preferences to the running components.
    void RefreshVideo();

    // Buddies. An entry is "sip id:state".

    void SetBuddyState(const std::string& entry);
    void SetBuddyStates(const std::vector<std::string>& entries);
    void RemoveBuddy(const std::string& sipId);
    bool IsBuddy(const std::string& sipId) const { return m_Buddies.StateOf(sipId).has_value(); }

    /// Compares the UI's list with the engine's, and reports what differs.
    void BuddyCheck(const std::vector<std::string>& entries);
    void NotifyContact(const std::string& sipId, ContactNotice notice);

    // Presence.

    void ChangePresence(const std::string& presence) { m_Presence.Choose(presence); }
    void SetPresenceMode(bool appearOffline, const std::string& presence);
    bool AppearsOffline() const { return m_Presence.AppearsOffline(); }

    /// "Blocked" for a blocked buddy, "Offline" when nothing is known.
    std::string GetBuddyPresence(const std::string& sipId) const;

    /// Shows the buddy's presence again.
    void RefreshBuddyPresence(const std::string& sipId);
    void PlayOnlineTone();

    // Group chat.

    void StartGroupChat(const std::string& id, const std::vector<std::string>& invited);
    void JoinGroupChat(const std::string& id) { m_GroupChats.Join(id); }
    void RejectGroupChat(const std::string& id) { m_GroupChats.Reject(id); }
    void LeaveGroupChat(const std::string& id) { m_GroupChats.Leave(id); }
    void EndGroupChat(const std::string& id) { m_GroupChats.End(id); }
    void SendGroupChatIM(const std::string& id, const std::string& line) { m_GroupChats.SendLine(id, line); }

    // Notices and the account's balance.

    /// To every buddy that is online.
    void SynchronizeEvent(const std::string& type, const std::string& status, const std::string& data);

    /// To one peer, when it is online.
    void SynchronizeEvent2(const std::string& sipId, const std::string& type, const std::string& status,
                           const std::string& data);
    void RequestBalance(const std::string& server, const std::string& body, const std::string& intervalSeconds);
    void UpdateMyBalance(std::chrono::milliseconds delay = {});

    // Recording and playing.

    bool StartVideoRecording(const std::string& path, const VideoPane& preview);
    /// False when the recording could not be finished, and is lost.
    bool StopVideoRecording();
    std::string GetVideoRecordingFile() const;
    bool StartVoiceRecording(const std::string& path);
    void StopVoiceRecording();
    std::string GetVoiceRecordingFile() const;
    bool PlayVoiceMessage(const std::string& path, const std::string& id);
    void StopVoiceMessage(const std::string& id);
    void StopAllVoiceMessages(const std::string& handlePrefix = kVoiceMessagePrefix);

    /// `channel` is "IPTV" or "VPROFILE".
    bool PlayMediaStream(const std::string& channel, std::string url, const WindowPlacement& placement, bool streaming);
    void StopMediaStream(const std::string& channel);
    bool PlayInternetRadio(const std::string& url);
    void StopInternetRadio();

    /// A recording or a test has the device. With `refresh` the UI hears what is allowed now.
    void SetMediaBusy(MediaDevice device, bool busy, bool refresh);
    bool HasVideoCaptureDevice() const;

    // Messages. Their text is in base64.

    void SendInstantMessage(const std::string& sipId, const std::string& message, bool whiteboard = false,
                            bool logged = false);
    void SendBroadcastIM(const std::vector<std::string>& sipIds, const std::string& message);
    void SendSMS(const std::string& number, const std::string& message);
    void SendBroadcastSMS(const std::vector<std::string>& numbers, const std::string& message);
    void SendTyping(const std::string& sipId, bool active);

    // Starting and ending calls and sessions. An empty `callId` is filled in; false leaves nothing behind.

    /// With a layout it is a video call.
    bool PlaceCall(const std::string& sipId, std::string& callId, const std::optional<VideoWindowLayout>& layout = {});
    bool StartCollaboration(const std::string& sipId, std::string& callId, const SessionRequest& request);
    void AcceptCall(const std::string& callId, const std::optional<VideoWindowLayout>& layout = {});

    /// `answer` is false after a hand-off, when only our own side is still to be set up.
    void AcceptSession(const std::string& callId, const SessionRequest& request, bool answer);

    /// Opens the video or the share of a call, once its window exists.
    void MediaAssist(const std::string& callId);

    /// Hangs up, rejects or cancels. With `notify` the UI is told as if the peer had done it.
    void EndSession(const std::string& callId, bool notify);

    /// Ends the share that shows, or is shown in, `request.WindowId`.
    void EndSharingOfApplication(const SessionRequest& request);

    /// An empty id means everybody.
    void EndSessionsWithContact(const std::string& sipId);

    // During a call. Holding, resuming and transferring take effect when the peer has confirmed.

    bool HoldCall(const std::string& callId);
    bool UnholdCall(const std::string& callId);
    bool MuteCall(const std::string& callId);
    bool UnmuteCall(const std::string& callId);

    /// Only plays the tone, and returns false, unless the call is connected.
    bool SendDTMF(const std::string& callId, char digit);
    void PlayDTMFTone(char digit);
    void MusicOnHold(const std::string& callId, bool on);
    void SetCallSpeakerVolume(int percent);
    void SetCallMicVolume(int percent);

    /// Sends a ringing call elsewhere.
    void TransferCall(const std::string& callId, const std::string& target);

    /// Holds the call and asks the peer to call `target` instead.
    void TransferCallAttended(const std::string& callId, const std::string& target);

    // Video in a call.

    void CallAdd(const std::string& callId, const VideoWindowLayout& layout);
    void RemoveVideoFromCall(const std::string& callId);
    void AddVideoToUI(const std::string& callId, const VideoWindowLayout& layout);

    /// Drops one party of a video conference, or with an empty id all video.
    void DropVideoPath(const std::string& partySipId);
    void CallVideoPause(const std::string& callId);
    void CallVideoResume(const std::string& callId);

    // Conferences.

    /// `kind` is `Audio` or `Video`; a video conference is drawn in `window`.
    StartedConference StartConference(const std::vector<std::string>& parties, ConferenceKind kind,
                                      WindowHandle window = 0, bool autoEngage = false);
    StartedConference StartAppShareConference(const std::vector<std::string>& parties, const SessionRequest& request);

    /// Turns a call into an audio conference, and calls the added party.
    void AddPartyToCall(ConferenceParty current, ConferenceParty added, const std::string& conferenceId);

    /// Answers a waiting call into an audio conference with the connected one.
    void MergeCall(const std::string& callId);

    /// Makes an audio conference of the held call and the connected one.
    void LinkCalls();
    void MuteConference(const std::string& conferenceId, bool mute);
    void AddAppToConference(const std::string& conferenceId, WindowHandle window);
    void RemoveAppFromConference(const std::string& conferenceId, WindowHandle window);
    void EndConference(const std::string& conferenceId);

    // Recording calls.

    /// False while an audio call is being recorded.
    bool CanStartCallRecording();

    /// `path` is for `Start`. An unknown call is no failure.
    bool AudioCallRecord(const std::string& callId, RecordingOperation operation, const std::string& path = {});
    void RecordVideoCallBegin(const std::string& callId);
    void RecordVideoCallEnd(const std::string& callId);

    /// Exports the recording in the background; a `RecordingAddedMessage` follows.
    void SaveVideoRecording(const std::string& callId);

    // What is going on, and what may start.

    FeatureEvent QueryAllowFeature();

    /// Sends the UI what `QueryAllowFeature` says.
    void UpdateAllowFeature();
    bool IsSessionActive(SessionKind kind);
    bool HasSessionWith(const std::string& sipId, CollabType type);

private:
    class StackAdapter;
    class NetworkAdapter;

    /// Queues an event for the engine's thread. False before `Init`.
    bool Post(std::unique_ptr<EngineEvent> event) override;
    bool Post(EngineEventType signal) { return Post<SignalMessage>(signal); }
    template <typename Event, typename... Fields>
    bool Post(Fields&&... fields) {
        return Post(std::make_unique<Event>(std::forward<Fields>(fields)...));
    }

    void PostToUi(std::unique_ptr<EngineEvent> event) override { m_Ui->Post(std::move(event)); }
    template <typename Event, typename... Fields>
    void PostToUi(Fields&&... fields) {
        PostToUi(std::make_unique<Event>(std::forward<Fields>(fields)...));
    }

    void HandleEvent(std::unique_ptr<EngineEvent> event) override;
    /// The engine's thread with an empty queue: it waits for the reflector's answers to the port allocator, so that an
    /// answer is handled where it arrives.
    void WaitIdle();
    void OnPortsAllocated(const PortRequest& request, const AllocatedPair& first, const AllocatedPair& second) override;
    void OnPortsFailed(const std::string& callId, PortKind kind) override;
    void OnSend(const GroupChatMessage& message) override { Post<GroupChatMessage>(message); }
    void OnShow(const GroupChatUiMessage& message) override { PostToUi<GroupChatUiMessage>(message); }

    std::optional<uint16_t> TunnelMediaPort() const override;
    std::string LocalAddress() const override { return m_Adapter.Get().address; }
    SpeakerSettings Speaker() const;

    /// `name` is a file under "Tones".
    std::string TonePath(const std::string& name) const override { return m_InstallFolder + "/Tones/" + name; }

    /// A short sound that plays once, beside whatever else is playing.
    void PlayNoticeTone(const std::string& name);

    // signin/
    void EngineSignIn();
    void DiscoverPublicAddress();
    void StartTunnel(MasterConfigP2pSettings p2p);
    void ReportAddresses(const MasterConfigP2pSettings& p2p);
    void OnTunnelEstablished();
    void OnTunnelFailed();
    void OnTunnelLost();
    void OnTunnelChannel(const TunnelChannelMessage& message);
    void EngineP2PActivity(const P2PActivityMessage& message);
    void StartP2P(const NameValues& data);
    void AbandonP2P(const NameValues& data);
    void StartMedia();
    void OfferVideoFormats(SipStack& stack, const std::string& codecs);
    void StartSipStack();
    void ConfigureDialout();
    void RefreshPreferences();
    void TerminateExistingSession(const NameValues& data);
    void EngineSignout();
    void EngineNetworkCheck();
    void Terminate(EngineEventType reason);
    void ReleaseComponents();

    // contacts/
    void LoadContacts(const NameValues& data);
    void AddContact(const NameValues& data);
    void DeleteContact(const NameValues& data);
    void AuthorizeContact(const NameValues& data);
    void DeletePendingContact(const NameValues& data);
    void BlockContact(const NameValues& data);
    void UnblockContact(const NameValues& data);
    void ReplacePeer(const NameValues& data);
    void SetBuddyState(const Buddy& buddy);
    void AnnounceTo(const std::string& sipId);
    void HandleWatcher(const WatcherMessage& message);
    void EngineBuddyNotice(const BuddyOpMessage& message);
    void EnginePresenceCheck(const PresenceMessage& message);
    void PublishPresence(const std::string& presence, bool byCall);
    void EngineSendPresence();
    bool IsBusyPresenceEnabled() const;
    void SetBusyPresence(BusyOperation operation) override;

    // messages/
    void EngineIMRecvd(const IMReceivedMessage& message);
    void ReceiveChatLine(const IMReceivedMessage& message);
    void ReceivePlainText(const IMReceivedMessage& message);
    void ReceiveWhiteboard(const IMReceivedMessage& message);
    void ReceiveTyping(const IMReceivedMessage& message);
    void ReceiveBalance(const IMReceivedMessage& message);
    void ReceiveSynchronization(const IMReceivedMessage& message);
    void ReceiveSweeping(const IMReceivedMessage& message);
    bool IsPeerOfCall(const std::string& sender, const std::string& callId);
    void OnGroupChatMessage(const IMReceivedMessage& message);
    void SendGroupChatMessage(const GroupChatMessage& message);
    void SendFeatureNotSupported(const std::string& sipId);

    // playback/
    void EngineRadio(const RadioMessage& message);
    void HandleChannelEvent(const ChannelEventMessage& message);
    void MarkActivityDone(const std::string& callId);
    /// True when it is for the receiving side to end the session.
    bool MarkUnplayable(const std::string& callId);
    void ReportProgress(const std::string& callId);
    // The peer hears that we ended these sessions, and the UI why.
    void EndSessionForFullDisk(const std::string& callId);
    void EndSessionForLostConnection(const std::string& callId);

    // calls/
    bool StartCall(CallRecord call, std::string& callId);
    StartedConference HostConference(ConferenceEntry conference);

    /// A call takes the microphone and the camera from a test or a recording.
    void ReclaimDevices();
    void EngineCallArrived(const CallArrivedMessage& message);
    void OnAcceptRequest(const AcceptSessionEvent& event);
    void EngineCallStatus(const CallStatusMessage& message);
    void EngineCallAction(const CallActionEvent& event);
    void EngineMediaGateway(const PortAllocationMessage& message);
    void EngineEndSession(const EndSessionMessage& message);
    void EnginePeerLost(const PeerLostMessage& message);
    void EngineConfPartyAction(const ConferenceEvent& event);
    void EngineSyncVideoConference(const BuddyDataEvent& event);
    void EngineVideoRemoved(const VideoRemovedMessage& message);
    void EngineVideoStreamEnded(const VideoStreamEndedMessage& message);
    void EngineResetMedia(const ResetMediaMessage& message);
    void EnginePeerKeyData(const PendingRequestMessage& message);
    void EngineUpdateCallKeys(const CallKeysMessage& message);
    void EngineSweeping();
    std::string StateInfo();
    void HandoffState(const std::string& enginePart, const std::string& stackPart);

    /// For every answer of the tunnel whose key begins with "P2PMEDIATUNNEL", be it a refusal.
    void OnMediaTunnelChannel(const TunnelChannelMessage& message);

    /// Ends a conference whose share has ended by itself. False when there is none of that id.
    bool EndSharingConference(const std::string& conferenceId);

    const std::string m_InstallFolder;  ///< Without a trailing separator.
    const ServiceConfig m_Service;
    MasterConfig m_Config;
    UserDataConfig m_UserData;

    Guarded<LocalAdapter> m_Adapter;
    Guarded<std::optional<PstnAccount>> m_PstnAccount;
    Guarded<FtpDetails> m_FtpDetails;
    Guarded<std::string> m_FeatureBits{kAllFeatures};
    Guarded<std::string> m_BalanceServer;
    std::atomic<bool> m_DoNotDisturb = false;
    std::atomic<bool> m_AudioDeviceBusy = false;
    std::atomic<bool> m_VideoDeviceBusy = false;
    std::atomic<bool> m_TunnelMode = false;
    std::atomic<uint16_t> m_TunnelMediaPort = 0;  ///< Where the tunnel takes datagrams, on the local address.
    bool m_AwaitingTunnel = false;                ///< The UI has not had its addresses yet. Engine's thread only.
    std::atomic<bool> m_SipStackFailed = false;   ///< Its socket broke, and it has stopped for good.

    BuddyList m_Buddies;
    OwnPresence m_Presence;
    GroupChats m_GroupChats{*this};
    PortTable m_Ports;
    CallTable m_Calls;

    const std::shared_ptr<UiChannel> m_Ui = std::make_shared<UiChannel>();
    RadioReporter m_RadioReporter{m_Ui};  ///< Heard by the sound player, which goes before it.
    const std::unique_ptr<StackAdapter> m_StackAdapter;
    const std::unique_ptr<NetworkAdapter> m_NetworkAdapter;
    Components m_Components;
    const CallContext m_CallContext{*this, m_Calls, m_Ports, m_Components, m_Buddies, m_Service, m_Config, m_UserData};
    Guarded<std::string> m_DtmfTone;  ///< The sound player's handle.
    std::atomic<bool> m_Initialized = false;
    Poller m_Idle;  ///< Where the engine's thread sleeps while its queue is empty.
    FifoThread m_Fifo;
};

}  // namespace ilumerio
