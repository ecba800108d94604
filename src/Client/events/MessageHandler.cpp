/*
 * Carries engine events over to the UI thread and has each drawn by the Render overload for its
 * class. A constant table maps the event type to a function; PostEngineEvent looks it up on the
 * calling thread and posts the drawing to the inbox.
 */
#include "Client/events/MessageHandler.h"

#include <map>

namespace ilumerio {
namespace {

using Rendering = void (*)(const RenderContext&, const EngineEvent&);

// Gives the overloads one common signature, so that they fit in the table. The cast to a reference
// throws std::bad_cast when the object is not an `Event`, so each row must pair a type with the
// class that reports it.
template <typename Event>
void RenderAs(const RenderContext& ui, const EngineEvent& event) {
    Render(ui, dynamic_cast<const Event&>(event));
}

/// No screen shows the types that are missing here.
const std::map<EngineEventType, Rendering> kRenderings = {
    {EngineEventType::Presence, RenderAs<PresenceMessage>},
    {EngineEventType::SignIn, RenderAs<RegisterResponseMessage>},
    {EngineEventType::SignedOut, [](const RenderContext& ui, const EngineEvent&) { RenderSignedOut(ui); }},
    {EngineEventType::UIHelper, RenderAs<UIHelperMessage>},
    {EngineEventType::FileTransferProgress, RenderAs<FileTransferProgressMessage>},
    {EngineEventType::Feature, RenderAs<FeatureEvent>},
    {EngineEventType::ConferenceUpdate, RenderAs<ConferenceUpdateMessage>},
    {EngineEventType::PreloginResponse, RenderAs<PreloginResponseMessage>},
    {EngineEventType::CallLog, RenderAs<CallLogEvent>},
    {EngineEventType::StreamingProgress, RenderAs<StreamingProgressMessage>},
    {EngineEventType::AlbumShareStatus, RenderAs<AlbumShareStatusMessage>},
    {EngineEventType::VideoProfile, RenderAs<VideoProfileMessage>},
    {EngineEventType::BuddyData, RenderAs<BuddyDataEvent>},
    {EngineEventType::CallState, RenderAs<CallStateMessage>},
    {EngineEventType::VideoRecording, RenderAs<VideoRecordingMessage>},
    {EngineEventType::RecordingAdded, RenderAs<RecordingAddedMessage>},
    {EngineEventType::CameraFault, RenderAs<CameraFaultMessage>},
    {EngineEventType::PlaybackFailed, RenderAs<PlaybackFailedMessage>},
    {EngineEventType::RadioState, RenderAs<RadioStateMessage>},
    {EngineEventType::SoundFault, RenderAs<SoundFaultMessage>},
    {EngineEventType::SilentPeer, RenderAs<SilentPeerMessage>},
    {EngineEventType::SettingsNotSaved, RenderAs<SettingsNotSavedMessage>},
    {EngineEventType::Session, RenderAs<SessionEvent>},
    {EngineEventType::IMNotice, RenderAs<IMNoticeMessage>},
    {EngineEventType::Watcher, RenderAs<AuthRequestMessage>},
    {EngineEventType::BuddyOp, RenderAs<BuddyOpMessage>},
    {EngineEventType::GroupChat, RenderAs<GroupChatUiMessage>},
};

}  // namespace

void MessageHandler::PostEngineEvent(std::unique_ptr<EngineEvent> event) {
    // A null event takes the same way out as a type without a row, and is never dereferenced.
    const auto row = event ? kRenderings.find(event->Type<EngineEventType>()) : kRenderings.end();
    if (row == kRenderings.end()) return;
    // The type was read above, before the event is moved from. A shared_ptr keeps the lambda
    // copyable, which a captured unique_ptr would not, and keeps the event alive until it is
    // drawn. The lambda uses `this`, so the handler must still exist when it runs.
    m_Inbox.Post(
        [this, render = row->second, shared = std::shared_ptr(std::move(event))] { render(m_Context, *shared); });
}

}  // namespace ilumerio
