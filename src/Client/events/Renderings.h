#pragma once

#include "Client/protocol/CommandQueue.h"
#include "Client/windows/WindowManager.h"
#include "xEngine/calls/CallEvents.h"
#include "xEngine/calls/FeatureEvent.h"
#include "xEngine/events/ChannelEvents.h"
#include "xEngine/events/ContactEvents.h"
#include "xEngine/events/MessageEvents.h"
#include "xEngine/events/SignInEvents.h"

/// What each engine event does to the windows. The renderings run on the UI thread and keep no state.
namespace ilumerio {

class xEngine;

/// The application, as the renderings see it.
class EngineOwner {
public:
    virtual ~EngineOwner() = default;

    virtual xEngine& Engine() = 0;
    virtual bool IsExitAfterSignOut() const = 0;

    /// Replaces the engine and its command handler.
    virtual void RestartEngine() = 0;
};

struct RenderContext {
    EngineOwner& app;
    WindowManager& windows;
    CommandQueue& queue;

    void Send(const std::string& window, const Envelope& event) const { windows.SendToWindow(window, event.Xml()); }
    void OpenAndSend(const std::string& window, const Envelope& event, Opening opening = Opening::ForUser) const {
        windows.OpenWindow(window, opening);
        Send(window, event);
    }
    std::string NameOf(const std::string& sipId) const { return windows.GetDisplayName(sipId); }

    /// Closes the window of a session that the other side, or the lost connection, has ended, and tells the user
    /// why it went. A window that the user has closed already goes without a word.
    void CloseSaying(const std::string& window, const std::string& sentence) const {
        if (!windows.IsOpen(window)) return;
        windows.CloseWindow(window);
        windows.ShowToastText(sentence, ToastTone::Silent);
    }
};

// SignInRenderings.cpp
void Render(const RenderContext& ui, const RegisterResponseMessage& event);
void Render(const RenderContext& ui, const PreloginResponseMessage& event);
void Render(const RenderContext& ui, const SettingsNotSavedMessage& event);
void Render(const RenderContext& ui, const FeatureEvent& event);
void RenderSignedOut(const RenderContext& ui);

// CallRenderings.cpp
void Render(const RenderContext& ui, const CallStateMessage& event);
void Render(const RenderContext& ui, const UIHelperMessage& event);
void Render(const RenderContext& ui, const ConferenceUpdateMessage& event);
void Render(const RenderContext& ui, const CameraFaultMessage& event);
void Render(const RenderContext& ui, const SoundFaultMessage& event);
void Render(const RenderContext& ui, const SilentPeerMessage& event);
void RenderCall(const RenderContext& ui, const SessionEvent& event);

// SessionRenderings.cpp
void Render(const RenderContext& ui, const SessionEvent& event);

// ProgressRenderings.cpp
void Render(const RenderContext& ui, const FileTransferProgressMessage& event);
void Render(const RenderContext& ui, const StreamingProgressMessage& event);
void Render(const RenderContext& ui, const AlbumShareStatusMessage& event);
void Render(const RenderContext& ui, const VideoProfileMessage& event);
void Render(const RenderContext& ui, const PlaybackFailedMessage& event);
void Render(const RenderContext& ui, const RadioStateMessage& event);
void Render(const RenderContext& ui, const CallLogEvent& event);
void Render(const RenderContext& ui, const VideoRecordingMessage& event);
void Render(const RenderContext& ui, const RecordingAddedMessage& event);

// ContactRenderings.cpp
void Render(const RenderContext& ui, const PresenceMessage& event);
void Render(const RenderContext& ui, const AuthRequestMessage& event);
void Render(const RenderContext& ui, const BuddyOpMessage& event);
void Render(const RenderContext& ui, const BuddyDataEvent& event);

// MessageRenderings.cpp
void Render(const RenderContext& ui, const IMNoticeMessage& event);
void Render(const RenderContext& ui, const GroupChatUiMessage& event);

}  // namespace ilumerio
