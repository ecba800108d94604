#pragma once

#include "activities/Activity.h"
#include "activities/album/AlbumProtocol.h"

namespace ilumerio {

enum class AlbumShareMode { Pictures = 0, ListOnly = 1, WithUploads = 3 };

struct AlbumOffer {
    std::vector<std::string> files;
    std::string workFolder;  ///< Where thumbnails are made.
    int thumbnailWidth = 160;
    int thumbnailHeight = 128;

    /// When set, the viewer browses this folder and those below it, in place of `files`.
    std::string rootFolder;
    AlbumShareMode mode = AlbumShareMode::Pictures;
};

/// Waits for the viewer and answers its requests. It serves nothing but what is on offer.
class AlbumSender final : public Activity {
public:
    AlbumSender(const ActivitySession& session, AlbumOffer offer, AlbumListener& listener);
    ~AlbumSender() override { StopAndJoin(); }

private:
    enum class Outcome { Sent, Unavailable, Failed };

    void Run() override;

    // These return whether the session goes on.
    bool Serve(const AlbumHeader& request);
    bool SendAlbum(bool thumbnails);
    bool SendRequested(const std::string& path, bool thumbnail);
    bool ReceiveUpload(const AlbumHeader& request);
    bool SendList();
    bool ChangeFolder(const std::string& text);
    bool Answer(AlbumMessageType type, const std::string& text = {}, size_t value = 0);

    Outcome SendPicture(const std::string& path, bool thumbnail);
    Outcome SendFile(const std::string& name, const std::string& path, bool thumbnail);
    void ListCurrentFolder();

    const AlbumOffer m_Offer;
    AlbumListener& m_Listener;
    std::vector<AlbumFile> m_Album;
    std::string m_CurrentFolder;
};

}  // namespace ilumerio
