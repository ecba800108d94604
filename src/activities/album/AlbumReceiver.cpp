/*
 * Runs the viewer's end of an album share. Callers queue requests from their threads, and the
 * activity's thread takes them one by one, sends each and reads the whole answer before the next.
 * Since the stream has no marks to find a message again, an answer that does not fit its request,
 * or a picture that was not fully taken, ends the session.
 */
#include "activities/album/AlbumReceiver.h"

#include "activities/FileCopy.h"
#include "platform/system/Files.h"
#include "xUtil/crypto/Digests.h"
#include "xUtil/text/Text.h"

namespace ilumerio {
namespace {

using enum AlbumMessageType;

constexpr size_t kMaxExtension = 16;
constexpr uint32_t kMaxListEntries = 65536;

/// With its dot. Empty when it is anything but a few letters and digits.
std::string SafeExtension(const std::string& name) {
    // "trip.tar.gz" gives ".gz", while "a.b/c" gives nothing because of the slash. A name that
    // ends in a dot passes the letter test with no letters, hence the separate check for empty.
    const std::string extension = Contains(name, ".") ? TextAfterLast(name, '.') : "";
    const bool plain = std::ranges::all_of(extension, [](char c) { return IsLetter(c) || IsDigit(c); });
    return plain && !extension.empty() && extension.size() <= kMaxExtension ? "." + extension : "";
}

}  // namespace

AlbumReceiver::AlbumReceiver(const ActivitySession& session, std::string folder, AlbumListener& listener)
    : Activity(session), m_Folder(std::move(folder)), m_Listener(listener) {
    CreateFolder(m_Folder + "/thumbs");
}

void AlbumReceiver::Request(AlbumRequest request) {
    // The request goes in before the semaphore is released, so a thread that wakes in NextRequest
    // finds the queue filled.
    m_Requests.Update([&](auto& requests) { requests.push_back(std::move(request)); });
    m_Queued.Release();
}

void AlbumReceiver::Stop() {
    Activity::Stop();
    // The thread may be asleep in NextRequest, waiting on the semaphore and not on the connection,
    // so it needs a request to wake it.
    Request({});  // It fails on the closed connection, which ends the thread.
}

AlbumRequest AlbumReceiver::NextRequest() {
    m_Queued.Wait();
    return m_Requests.Update([](auto& requests) {
        AlbumRequest next = std::move(requests.front());
        requests.pop_front();
        return next;
    });
}

void AlbumReceiver::Run() {
    if (m_Connection.Connect()) {
        m_Listener.OnConnected(CallId());
        while (Perform(NextRequest())) {
        }
    }
    // A failed connect ends here too. A stop on this side or an orderly close by the peer is no
    // failure.
    if (!IsStopping() && !m_Connection.ClosedOrderly()) m_Listener.OnFailed(CallId());
}

bool AlbumReceiver::Perform(const AlbumRequest& request) {
    AlbumHeader question{request.type, request.text};
    std::optional<AlbumFile> upload;
    if (request.type == Upload) {
        upload = AlbumFile::Examine(request.text);
        // Nothing has been sent yet, so a missing file or a folder is dropped without a word to
        // the listener, and the session goes on.
        if (!upload || upload->isFolder) return true;
        // The sharer gets the bare name: "/pics/cat.jpg" is offered as "cat.jpg".
        question = {Upload, BaseNameOf(upload->path), upload->size};
    }
    const auto answer = question.Write(m_Connection) ? AlbumHeader::Read(m_Connection) : std::nullopt;
    if (!answer) return false;

    switch (answer->type) {
    case Refused:
        m_Listener.OnRefused(CallId());
        return true;
    case Error:
        m_Listener.OnError(CallId(), request.text);
        return true;
    case Album:
        return (request.type == GetThumbnails || request.type == GetPictures) &&
               ReceiveAlbum(answer->value, request.type == GetThumbnails);
    case UploadAccepted:
        return upload && UploadFile(*upload);
    case List:
        return request.type == GetList && ReceiveList(answer->value);
    case ChangeFolder:
        if (request.type != ChangeFolder) return false;
        m_RemoteFolder = request.text;
        m_Listener.OnFolderChanged(CallId(), m_RemoteFolder);
        return true;
    default:
        // Other types land here as well, and ReceivePicture turns down all but Picture and
        // Thumbnail.
        return (request.type == GetPicture || request.type == GetThumbnail) && ReceivePicture(*answer);
    }
}

bool AlbumReceiver::ReceiveAlbum(uint32_t count, bool thumbnails) {
    m_Listener.OnAlbumStart(CallId(), count, thumbnails);
    // The count includes the files that the sharer will skip, so the end may come sooner.
    while (const auto header = AlbumHeader::Read(m_Connection)) {
        if (header->type == AlbumEnd) {
            m_Listener.OnAlbumEnd(CallId());
            return true;
        }
        // With a count of 2, a third picture ends the session. The end message is tested first, so
        // an album of 0 pictures is fine.
        if (count-- == 0 || !ReceivePicture(*header)) break;
    }
    return false;
}

bool AlbumReceiver::ReceivePicture(const AlbumHeader& header) {
    const bool thumbnail = header.type == Thumbnail;
    if (!thumbnail && header.type != Picture) return false;
    const std::string& name = header.text;
    // The digest covers folder and name, so pictures of one name in two folders get two files, and
    // one fetched again replaces its earlier copy. The hex digits hold no slash, so the file stays
    // in the chosen folder.
    const std::string path =
        m_Folder + (thumbnail ? "/thumbs/" : "/") + Md5Hex(m_RemoteFolder + name) + SafeExtension(name);
    thumbnail ? m_Listener.OnThumbnailArriving(CallId(), name, path)
              : m_Listener.OnPictureArriving(CallId(), name, path);
    FileDescriptor file = OpenFile(path, OpenMode::Overwrite);
    // The value of errno belongs to the failed open, so no other call that may change it should
    // come between.
    const CopyResult result = file                   ? ReceiveFileBytes(m_Connection, header.value, std::move(file))
                              : IsNoRoomError(errno) ? CopyResult::DiskFull
                                                     : CopyResult::FileFailed;
    if (result != CopyResult::Done) {
        // A part of a picture would pass for all of it, and it may be what fills the disk.
        RemoveFile(path);
        if (result == CopyResult::DiskFull) {
            // Set ahead of the report, so that whoever asks DiskFull on hearing of the failure
            // gets true.
            m_DiskFull = true;
            Report(ChannelEventCode::ReceiveFailed);
        }
        return false;
    }
    m_Listener.OnFileReceived(CallId(), name, path);
    return true;
}

bool AlbumReceiver::ReceiveList(uint32_t count) {
    std::vector<AlbumFile> entries;
    while (entries.size() < count) {
        // A count above 65536 fails on the first pass, before anything is stored. A count of 0
        // skips the loop and reports an empty list.
        auto entry = count <= kMaxListEntries ? AlbumFile::Read(m_Connection) : std::nullopt;
        if (!entry) return false;
        entries.push_back(std::move(*entry));
    }
    m_Listener.OnListReceived(CallId(), entries);
    return true;
}

bool AlbumReceiver::UploadFile(const AlbumFile& file) {
    m_Listener.OnSendStart(CallId(), file.path);
    // The request has already announced the size, so after a shortfall the sharer would take the
    // next message for file bytes. The session ends instead.
    if (SendFileBytes(OpenFile(file.path, OpenMode::Read), file.size, m_Connection) != CopyResult::Done) return false;
    m_Listener.OnSendDone(CallId(), file.path);
    return true;
}

}  // namespace ilumerio
