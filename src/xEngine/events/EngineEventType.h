#pragma once

#include "xUtil/EngineEvent.h"

namespace ilumerio {

/// One numbering serves the events for the engine's thread and those for the UI. A few numbers are used on both
/// roads, by different classes: "engine's / UI's".
enum class EngineEventType {
    Presence = 104,              ///< PresenceMessage
    MessageSummary = 107,        ///< - / MessageSummaryMessage
    SignIn = 200,                ///< SignalMessage / RegisterResponseMessage
    SignedOut = 201,             ///< SignalMessage
    UIHelper = 202,              ///< - / UIHelperMessage
    FileTransferProgress = 203,  ///< - / FileTransferProgressMessage
    Feature = 204,               ///< - / FeatureEvent
    ConferenceUpdate = 205,      ///< - / ConferenceUpdateMessage
    PreloginResponse = 207,      ///< - / PreloginResponseMessage
    CallLog = 208,               ///< - / CallLogEvent
    StreamingProgress = 209,     ///< - / StreamingProgressMessage
    AlbumShareStatus = 210,      ///< - / AlbumShareStatusMessage
    VideoProfile = 211,          ///< - / VideoProfileMessage
    BuddyData = 212,             ///< BuddyDataEvent
    CallState = 213,             ///< - / CallStateMessage
    VideoRecording = 214,        ///< - / VideoRecordingMessage
    RecordingAdded = 215,        ///< - / RecordingAddedMessage
    PendingRequest = 217,        ///< PendingRequestMessage
    BuddyList = 218,             ///< - / BuddyListMessage
    ExtensionState = 220,        ///< - / ExtensionStateMessage
    CameraFault = 221,           ///< - / CameraFaultMessage
    PlaybackFailed = 222,        ///< - / PlaybackFailedMessage
    SoundFault = 223,            ///< - / SoundFaultMessage
    SettingsNotSaved = 224,      ///< - / SettingsNotSavedMessage
    SilentPeer = 225,            ///< - / SilentPeerMessage
    RadioState = 230,            ///< - / RadioStateMessage
    Session = 300,               ///< CallArrivedMessage / SessionEvent
    CallStatus = 301,            ///< CallStatusMessage / -
    CallAction = 302,            ///< CallActionEvent / -
    IMNotice = 303,              ///< - / IMNoticeMessage
    ChannelEvent = 304,          ///< ChannelEventMessage / -
    Watcher = 305,               ///< WatcherMessage / AuthRequestMessage
    SignOut = 307,               ///< SignalMessage / -
    Conference = 309,            ///< ConferenceEvent / -
    BuddyOp = 311,               ///< BuddyOpMessage
    NetworkCheck = 312,          ///< SignalMessage / -
    LoggedOut = 313,             ///< SignalMessage / -
    P2PActivity = 315,           ///< P2PActivityMessage / -
    RefreshPreferences = 316,    ///< SignalMessage / -
    SendPresence = 317,          ///< SignalMessage / -
    EndSession = 318,            ///< EndSessionMessage / -
    GroupChat = 319,             ///< GroupChatMessage / GroupChatUiMessage
    IMReceived = 320,            ///< IMReceivedMessage / -
    AcceptSession = 321,         ///< AcceptSessionEvent / -
    Radio = 322,                 ///< RadioMessage / -
    VideoRemoved = 325,          ///< VideoRemovedMessage / -
    VideoStreamEnded = 326,      ///< VideoStreamEndedMessage / -
    TunnelLost = 327,            ///< SignalMessage / -
    OnlineTone = 328,            ///< SignalMessage / -
    ResetBusy = 329,             ///< SignalMessage / -
    PortAllocation = 332,        ///< PortAllocationMessage / -
    ResetMedia = 334,            ///< ResetMediaMessage / -
    Sweeping = 336,              ///< SignalMessage / -
    Dialout = 339,               ///< SignalMessage / -
    CallKeys = 340,              ///< CallKeysMessage / -
    TunnelEstablished = 341,     ///< SignalMessage / -
    TunnelFailed = 342,          ///< SignalMessage / -
    TunnelChannel = 343,         ///< TunnelChannelMessage / -
    PeerLost = 344,              ///< PeerLostMessage / -
};

/// An event whose type is all it says.
struct SignalMessage final : EngineEvent {
    explicit SignalMessage(EngineEventType type) : EngineEvent(type) {}
};

}  // namespace ilumerio
