/*
 * Puts album messages and folder entries on the connection and takes them off again. Each is a
 * fixed part of 8 bytes that holds the length of a text, followed by the text itself.
 */
#include "activities/album/AlbumProtocol.h"

#include <sys/stat.h>

#include "xUtil/ByteReader.h"
#include "xUtil/ByteWriter.h"

namespace ilumerio {
namespace {

using FixedPart = std::array<uint8_t, 8>;

std::optional<std::string> ReadText(RudpConnection& connection, size_t length) {
    // The length comes from a 16-bit field, so this allocates 65535 bytes at most, even for a
    // length that is then turned down.
    Bytes text(length);
    if (length > AlbumHeader::kMaxText || !connection.ReadAll(text)) return std::nullopt;
    return std::string(AsText(text));
}

}  // namespace

std::optional<AlbumHeader> AlbumHeader::Read(RudpConnection& connection) {
    FixedPart bytes;
    if (!connection.ReadAll(bytes)) return std::nullopt;
    ByteReader reader(bytes);
    const auto type = static_cast<AlbumMessageType>(reader.U16());
    auto text = ReadText(connection, reader.U16());
    if (!text) return std::nullopt;
    // The value stands before the text on the wire. It is already in the fixed part, so it can be
    // taken after the text was read.
    return AlbumHeader{type, std::move(*text), reader.U32()};
}

bool AlbumHeader::Write(RudpConnection& connection) const {
    ByteWriter writer;
    writer.U16(static_cast<uint16_t>(type)).U16(static_cast<uint16_t>(text.size())).U32(value).Append(text);
    return text.size() <= kMaxText && connection.WriteAll(writer.View());
}

std::optional<AlbumFile> AlbumFile::Examine(const std::string& path) {
    struct stat status {};
    // Messages carry sizes in 32 bits, so a file of 4 GiB or more counts as absent.
    if (path.size() > AlbumHeader::kMaxText || stat(path.c_str(), &status) != 0 || status.st_size > UINT32_MAX)
        return std::nullopt;
    const bool isFolder = S_ISDIR(status.st_mode);
    return AlbumFile{path, isFolder ? 0 : static_cast<uint32_t>(status.st_size), isFolder};
}

std::optional<AlbumFile> AlbumFile::Read(RudpConnection& connection) {
    FixedPart bytes;
    if (!connection.ReadAll(bytes)) return std::nullopt;
    ByteReader reader(bytes);
    auto path = ReadText(connection, reader.U16());
    const bool isFolder = reader.U8() != 0;
    // Steps over the filler byte that Write sets to 0: 2 + 1 + 1 + 4 makes the 8 bytes.
    reader.Skip(1);
    if (!path) return std::nullopt;
    return AlbumFile{std::move(*path), reader.U32(), isFolder};
}

bool AlbumFile::Write(RudpConnection& connection) const {
    return connection.WriteAll(
        ByteWriter().U16(static_cast<uint16_t>(path.size())).U8(isFolder).U8(0).U32(size).Append(path).View());
}

}  // namespace ilumerio
