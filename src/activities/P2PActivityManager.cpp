/*
 * Keeps the activities by call id and picks the kind of each from the call's direction and
 * collaboration type. `StartActivity` builds, starts and stores one; it stays in the table after
 * its thread has finished, so that its progress can still be asked for, until `StopActivity` joins
 * and removes it. One mutex guards the table, also during the join, so the sink must not call back
 * into the table from an activity's thread. Activities are given the sink itself, while received
 * album pictures come by way of `OnFileReceived`.
 */
#include "activities/P2PActivityManager.h"

#include <algorithm>
#include <map>

#include "activities/AudioStreamReceiver.h"
#include "activities/FileReceiver.h"
#include "activities/FileSender.h"
#include "activities/VideoStreamReceiver.h"
#include "activities/album/AlbumReceiver.h"
#include "activities/album/AlbumSender.h"
#include "media/sound/MediaFileInfo.h"
#include "media/video/PeerSourceFilter.h"
#include "platform/system/Files.h"
#include "platform/system/Folders.h"
#include "xUtil/text/FormatString.h"
#include "xUtil/text/Identifiers.h"

namespace ilumerio {
namespace {

std::string NewAlbumFolder() {
    std::string folder = GetTempFolder() + MakeUniqueId();
    CreateFolder(folder);
    return folder;
}

// Always true, so a sound is never refused here; the receiver takes the sound's file type from
// `media[0]`.
bool DescribeSound(const std::string& path, StreamHeader& header) {
    header.media = ReadMediaFileInfo(path);
    return true;
}

class ActivityTable final : public P2PActivityManager, private AlbumListener {
public:
    explicit ActivityTable(ChannelEventSink& sink) : m_Sink(sink) {}

    // Reaches only receivers made later, since each is given the device when it is made. It does
    // not take `m_Mutex`, so it need not wait for a join.
    void SetConfiguration(const SpeakerSettings& speaker) override { m_Speaker.Set(speaker); }

    void StartActivity(const CallRecord& call) override {
        const std::lock_guard lock(m_Mutex);
        // A second start for the same call id is ignored, even when the first activity has
        // finished, until `StopActivity` removes it.
        if (m_Activities.contains(call.CallId)) return;
        if (auto activity = call.Incoming ? NewReceiver(call) : NewSender(call)) {
            activity->Start();
            m_Activities[call.CallId] = std::move(activity);
        }
    }

    int64_t GetProgress(const std::string& callId) override {
        const std::lock_guard lock(m_Mutex);
        const auto found = m_Activities.find(callId);
        return found == m_Activities.end() ? -1 : found->second->Progress();
    }

    bool DiskFull(const std::string& callId) override {
        const std::lock_guard lock(m_Mutex);
        const auto found = m_Activities.find(callId);
        // False once `StopActivity` has removed the entry, so a caller has to ask before stopping.
        return found != m_Activities.end() && found->second->DiskFull();
    }

    bool StopActivity(const std::string& callId) override {
        const std::lock_guard lock(m_Mutex);
        const auto found = m_Activities.find(callId);
        if (found == m_Activities.end()) return false;
        // Has to come before the erase: it joins the thread, and only then is the result settled.
        const bool completed = found->second->StopAndJoin();
        m_Activities.erase(found);
        return completed;
    }

private:
    ActivitySession Session(const CallRecord& call, RudpPayloadType payloadType) const {
        return {call.CallId, m_Sink, RudpSettings::ForSession(call, payloadType)};
    }

    std::unique_ptr<Activity> NewSender(const CallRecord& call) {
        switch (call.Collab.Type) {
        case CollabType::FileTransfer:
            return std::make_unique<FileSender>(Session(call, RudpPayloadType::Files), call.Collab.Path);
        case CollabType::AudioStream:
            return std::make_unique<FileSender>(Session(call, RudpPayloadType::AudioStream), call.Collab.Path,
                                                DescribeSound);
        case CollabType::VideoStream:
            return std::make_unique<FileSender>(Session(call, RudpPayloadType::VideoStream), call.Collab.Path,
                                                DescribeFilm);
        case CollabType::AlbumShare:
            return std::make_unique<AlbumSender>(Session(call, RudpPayloadType::Files),
                                                 AlbumOffer{call.Collab.AlbumFiles, NewAlbumFolder()}, Listener());
        // With a null result `StartActivity` stores nothing, so the call's progress stays -1.
        default:
            return nullptr;
        }
    }

    std::unique_ptr<Activity> NewReceiver(const CallRecord& call) {
        switch (call.Collab.Type) {
        case CollabType::FileTransfer:
            return std::make_unique<FileReceiver>(Session(call, RudpPayloadType::Files), call.Collab.Path);
        case CollabType::AudioStream:
            return std::make_unique<AudioStreamReceiver>(Session(call, RudpPayloadType::AudioStream),
                                                         m_Speaker.Get().device);
        case CollabType::VideoStream: {
            ActivitySession session = Session(call, RudpPayloadType::VideoStream);
            // Set before the receiver is made, because `Activity` builds its connection from these
            // settings in its constructor.
            session.connection.windowSize = VideoStreamReceiver::kWindowSize;
            const WindowPlacement placement{call.Collab.WindowId, call.Collab.View};
            return std::make_unique<VideoStreamReceiver>(session, placement, m_Speaker.Get().device);
        }
        case CollabType::AlbumShare: {
            auto receiver =
                std::make_unique<AlbumReceiver>(Session(call, RudpPayloadType::Files), NewAlbumFolder(), Listener());
            receiver->Request({AlbumMessageType::GetThumbnails});
            return receiver;
        }
        default:
            return nullptr;
        }
    }

    // `AlbumListener` is a private base, so `make_unique` could not convert `*this` itself; the
    // conversion has to happen inside the class.
    AlbumListener& Listener() { return *this; }

    // Call "c1", name "a|b.jpg" and path "/tmp/x" give "c1|a_b.jpg|/tmp/x". Only the reported name
    // changes; the path is passed on as it is.
    void OnFileReceived(const std::string& callId, const std::string& name, const std::string& path) override {
        // The peer chose the name, and a "|" in it would pass for the start of the path.
        std::string shownName = name;
        std::ranges::replace(shownName, '|', '_');
        m_Sink.OnChannelEvent(FormatString("%s|%s|%s", callId, shownName, path), ChannelEventCode::AlbumPictureStored);
    }

    ChannelEventSink& m_Sink;
    Guarded<SpeakerSettings> m_Speaker;
    std::mutex m_Mutex;  ///< Held while an activity's thread is joined; those threads never take it.
    // Declared last and so destroyed first: the activities' destructors join their threads while
    // the settings and the mutex still exist.
    std::map<std::string, std::unique_ptr<Activity>> m_Activities;
};

}  // namespace

std::unique_ptr<P2PActivityManager> P2PActivityManager::Create(ChannelEventSink& sink) {
    return std::make_unique<ActivityTable>(sink);
}

}  // namespace ilumerio
