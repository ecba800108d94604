/*
 * Runs the sharer's end of an album share, answering one request after another on the activity's
 * thread until the connection ends or an answer fails. The album is either the fixed list of
 * offered files or, with a root folder, the latest listing of the current folder. Single pictures
 * are served only from that album, so what a viewer can fetch depends on the listing made last.
 */
#include "activities/album/AlbumSender.h"

#include <algorithm>
#include <filesystem>

#include "activities/FileCopy.h"
#include "platform/imaging/Picture.h"
#include "platform/system/Files.h"
#include "xUtil/text/Text.h"

namespace ilumerio {
namespace {

using enum AlbumMessageType;

bool IsPlainName(const std::string& name) {
    // "..a" passes, while ".." and "a/b" do not. The length of 3 is given because the set includes
    // a zero character, at which a plain literal would end.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\\\0", 3)) == std::string::npos;
}

}  // namespace

// The current folder is read from m_Offer, as the parameter has been moved from by then. This
// relies on m_Offer being declared first.
AlbumSender::AlbumSender(const ActivitySession& session, AlbumOffer offer, AlbumListener& listener)
    : Activity(session), m_Offer(std::move(offer)), m_Listener(listener), m_CurrentFolder(m_Offer.rootFolder) {
    for (const std::string& path : m_Offer.files) {
        // Files that cannot be examined are left out here, so the announced count does not include
        // them.
        if (const auto file = AlbumFile::Examine(path)) m_Album.push_back(*file);
    }
}

void AlbumSender::Run() {
    if (m_Connection.Accept()) {
        m_Listener.OnConnected(CallId());
        while (const auto request = AlbumHeader::Read(m_Connection)) {
            if (!Serve(*request)) break;
        }
    }
    if (!IsStopping() && !m_Connection.ClosedOrderly()) m_Listener.OnFailed(CallId());
}

bool AlbumSender::Serve(const AlbumHeader& request) {
    const bool listOnly = m_Offer.mode == AlbumShareMode::ListOnly;
    switch (request.type) {
    case GetThumbnails:
    case GetPictures:
        // A refusal that could be sent returns true, so the viewer may go on to ask for a list.
        return listOnly ? Answer(Refused) : SendAlbum(request.type == GetThumbnails);
    case GetPicture:
    case GetThumbnail:
        return listOnly ? Answer(Refused) : SendRequested(request.text, request.type == GetThumbnail);
    case Upload:
        return ReceiveUpload(request);
    case GetList:
        return SendList();
    // Written in full because the method of the same name hides the enumerator inside this class.
    case AlbumMessageType::ChangeFolder:
        return ChangeFolder(request.text);
    default:
        return Answer(Error);
    }
}

bool AlbumSender::Answer(AlbumMessageType type, const std::string& text, size_t value) {
    return AlbumHeader{type, text, static_cast<uint32_t>(value)}.Write(m_Connection);
}

bool AlbumSender::SendAlbum(bool thumbnails) {
    ListCurrentFolder();
    m_Listener.OnAlbumSendStart(CallId(), m_Album, thumbnails);
    // A picture that cannot be opened or made is passed over. An album of 5 with one such file
    // announces 5, sends 4 and then the end message.
    const auto sentOrSkipped = [&](const AlbumFile& file) {
        return !IsStopping() && SendPicture(file.path, thumbnails) != Outcome::Failed;
    };
    if (!Answer(Album, {}, m_Album.size()) || !std::ranges::all_of(m_Album, sentOrSkipped) || !Answer(AlbumEnd))
        return false;
    m_Listener.OnAlbumSent(CallId());
    return true;
}

bool AlbumSender::SendRequested(const std::string& path, bool thumbnail) {
    // The path must equal an album entry letter for letter, so a path made up by the viewer gets
    // an error and no file is opened.
    const bool offered = std::ranges::count(m_Album, path, &AlbumFile::path) > 0;
    const Outcome outcome = offered ? SendPicture(path, thumbnail) : Outcome::Unavailable;
    return outcome == Outcome::Unavailable ? Answer(Error, path) : outcome == Outcome::Sent;
}

AlbumSender::Outcome AlbumSender::SendPicture(const std::string& path, bool thumbnail) {
    if (!thumbnail) return SendFile(path, path, false);
    const std::string made = m_Offer.workFolder + "/" + BaseNameOf(path);
    if (!MakeThumbnail(path, made, m_Offer.thumbnailWidth, m_Offer.thumbnailHeight)) return Outcome::Unavailable;
    const Outcome outcome = SendFile(path, made, true);
    // Removed before the next one is made, so "a/x.jpg" and "b/x.jpg" can share one name in the
    // work folder.
    RemoveFile(made);
    return outcome;
}

AlbumSender::Outcome AlbumSender::SendFile(const std::string& name, const std::string& path, bool thumbnail) {
    // A missing file, a folder and an empty file all come out as size 0 and count as unavailable.
    const uint32_t size = AlbumFile::Examine(path).value_or(AlbumFile()).size;
    const FileDescriptor file = size > 0 ? OpenFile(path, OpenMode::Read) : FileDescriptor();
    if (!file) return Outcome::Unavailable;
    thumbnail ? m_Listener.OnThumbnailSendStart(CallId(), name) : m_Listener.OnSendStart(CallId(), name);
    if (!Answer(thumbnail ? Thumbnail : AlbumMessageType::Picture, name, size) ||
        SendFileBytes(file, size, m_Connection) != CopyResult::Done) {
        // Once the header may be out, the viewer expects that many bytes. The file can no longer
        // be skipped, so this is not Unavailable.
        return Outcome::Failed;
    }
    m_Listener.OnSendDone(CallId(), name);
    return Outcome::Sent;
}

bool AlbumSender::ReceiveUpload(const AlbumHeader& request) {
    const bool allowed =
        m_Offer.mode == AlbumShareMode::WithUploads && !m_Offer.rootFolder.empty() && IsPlainName(request.text);
    FileDescriptor file =
        allowed ? OpenFile(m_Offer.rootFolder + "/" + request.text, OpenMode::CreateNew) : FileDescriptor();
    if (!file) {
        Answer(Refused);
        return false;
    }
    return Answer(UploadAccepted) && ReceiveFileBytes(m_Connection, request.value, std::move(file)) == CopyResult::Done;
}

bool AlbumSender::SendList() {
    ListCurrentFolder();
    m_Listener.OnListSent(CallId(), m_Album);
    return Answer(List, {}, m_Album.size()) &&
           std::ranges::all_of(m_Album, [this](const AlbumFile& file) { return file.Write(m_Connection); });
}

bool AlbumSender::ChangeFolder(const std::string& text) {
    // Empty parts come from the leading slashes. A part such as ".." would climb out of the root
    // and is turned down.
    const auto staysInside = [](const std::string& part) { return part.empty() || IsPlainName(part); };
    if (m_Offer.rootFolder.empty() || !text.starts_with("//") || !std::ranges::all_of(Split(text, '/'), staysInside)) {
        return Answer(Error, text);
    }
    // With the root "/pics", "//trip/day1" becomes "/pics/trip/day1", and "//" is the root itself.
    const std::string folder = m_Offer.rootFolder + (text == "//" ? "" : text.substr(1));
    if (!AlbumFile::Examine(folder).value_or(AlbumFile()).isFolder) return Answer(Error, text);
    // The album still holds the former folder until the next request for a list or an album reads
    // this one.
    m_CurrentFolder = folder;
    return Answer(AlbumMessageType::ChangeFolder, text);
}

void AlbumSender::ListCurrentFolder() {
    // Without a root folder the album is the list made in the constructor, which must not be
    // cleared.
    if (m_Offer.rootFolder.empty()) return;
    m_Album.clear();
    std::error_code error;
    // With the error code nothing is thrown: a folder that cannot be opened or read further just
    // ends the loop, leaving what was found so far.
    for (std::filesystem::directory_iterator entry(m_CurrentFolder, error), end; entry != end; entry.increment(error)) {
        if (const auto file = AlbumFile::Examine(entry->path())) m_Album.push_back(*file);
    }
    // Directories come in no set order, so sorting gives the viewer the same order each time.
    std::ranges::sort(m_Album, {}, &AlbumFile::path);
}

}  // namespace ilumerio
