#pragma once

#include <optional>
#include <string>
#include <vector>

#include "network/rudp/RudpConnection.h"

namespace ilumerio {

enum class AlbumMessageType : uint16_t {
    // From the viewer.
    GetThumbnails = 0,
    GetPictures = 1,
    GetPicture = 2,
    GetThumbnail = 3,
    Upload = 4,
    GetList = 5,

    // From the sharer.
    Album = 6,
    Thumbnail = 7,
    Picture = 8,
    List = 9,
    Error = 10,
    AlbumEnd = 11,
    UploadAccepted = 12,
    Refused = 13,

    ChangeFolder = 14,  ///< The request, and its confirmation.
};

/// The 8-byte header of an album message, with the text that follows it.
struct AlbumHeader {
    static constexpr size_t kMaxText = 1023;

    AlbumMessageType type{};
    std::string text;
    uint32_t value = 0;  ///< A count or a size.

    /// Empty when the connection ends or the text is too long.
    static std::optional<AlbumHeader> Read(RudpConnection& connection);
    bool Write(RudpConnection& connection) const;
};

struct AlbumFile {
    std::string path;
    uint32_t size = 0;
    bool isFolder = false;

    /// Empty when there is no such file, or its path or size does not fit a message.
    static std::optional<AlbumFile> Examine(const std::string& path);

    /// As an entry of a folder list.
    static std::optional<AlbumFile> Read(RudpConnection& connection);
    bool Write(RudpConnection& connection) const;
};

/// Hears either end of an album share, on that end's thread.
class AlbumListener {
public:
    virtual ~AlbumListener() = default;

    virtual void OnConnected(const std::string& /*callId*/) {}
    virtual void OnFailed(const std::string& /*callId*/) {}

    virtual void OnAlbumSendStart(const std::string& /*callId*/, const std::vector<AlbumFile>&, bool /*thumbnails*/) {}
    virtual void OnSendStart(const std::string& /*callId*/, const std::string& /*path*/) {}
    virtual void OnThumbnailSendStart(const std::string& /*callId*/, const std::string& /*path*/) {}
    virtual void OnSendDone(const std::string& /*callId*/, const std::string& /*path*/) {}
    virtual void OnAlbumSent(const std::string& /*callId*/) {}
    virtual void OnListSent(const std::string& /*callId*/, const std::vector<AlbumFile>&) {}

    // `name` is the sharer's path of a picture, and `path` where it is stored here.
    virtual void OnAlbumStart(const std::string& /*callId*/, uint32_t /*count*/, bool /*thumbnails*/) {}
    virtual void OnPictureArriving(const std::string& /*callId*/, const std::string& /*name*/,
                                   const std::string& /*path*/) {}
    virtual void OnThumbnailArriving(const std::string& /*callId*/, const std::string& /*name*/,
                                     const std::string& /*path*/) {}
    virtual void OnFileReceived(const std::string& /*callId*/, const std::string& /*name*/,
                                const std::string& /*path*/) {}
    virtual void OnAlbumEnd(const std::string& /*callId*/) {}
    virtual void OnListReceived(const std::string& /*callId*/, const std::vector<AlbumFile>&) {}
    virtual void OnFolderChanged(const std::string& /*callId*/, const std::string& /*folder*/) {}
    virtual void OnError(const std::string& /*callId*/, const std::string& /*name*/) {}
    virtual void OnRefused(const std::string& /*callId*/) {}
};

}  // namespace ilumerio
