#pragma once

#include <atomic>
#include <deque>

#include "activities/Activity.h"
#include "activities/album/AlbumProtocol.h"
#include "xUtil/sync/Guarded.h"
#include "xUtil/sync/Waits.h"

namespace ilumerio {

struct AlbumRequest {
    AlbumMessageType type{};
    std::string text;  ///< The sharer's path of a picture, a local file to upload, or a folder beginning with "//".
};

/// Connects to an `AlbumSender` and makes requests, one at a time. Pictures go into `folder` and thumbnails into its
/// "thumbs", under names that the peer cannot choose. One that finds no room on the disk ends the session, which is
/// reported as a failed receive; the pictures before it stay.
class AlbumReceiver final : public Activity {
public:
    AlbumReceiver(const ActivitySession& session, std::string folder, AlbumListener& listener);
    ~AlbumReceiver() override { StopAndJoin(); }

    /// Any thread may call, also before `Start`.
    void Request(AlbumRequest request);
    void Stop() override;
    bool DiskFull() const override { return m_DiskFull; }

private:
    void Run() override;
    AlbumRequest NextRequest();

    // These return whether the session goes on.
    bool Perform(const AlbumRequest& request);
    bool ReceiveAlbum(uint32_t count, bool thumbnails);
    bool ReceivePicture(const AlbumHeader& header);
    bool ReceiveList(uint32_t count);
    bool UploadFile(const AlbumFile& file);

    const std::string m_Folder;
    AlbumListener& m_Listener;
    std::string m_RemoteFolder = "//";
    Guarded<std::deque<AlbumRequest>> m_Requests;
    Semaphore m_Queued;
    std::atomic<bool> m_DiskFull = false;
};

}  // namespace ilumerio
