#include "activities/FileCopy.h"

#include <unistd.h>

#include <cerrno>

#include "platform/system/Files.h"
#include "xUtil/text/FormatString.h"

namespace ilumerio {
namespace {

/// As much as a connection's window holds: a receiver takes all that one turn of its connection stored in one read
/// and one write of the file, and a sender fills the room with a read of the file.
constexpr size_t kChunkSize = 262144;

std::span<uint8_t> AtMost(Bytes& chunk, uint64_t size) {
    return {chunk.data(), std::min<uint64_t>(chunk.size(), size)};
}

CopyResult WriteFailure() {
    return IsNoRoomError(errno) ? CopyResult::DiskFull : CopyResult::FileFailed;
}

}  // namespace

CopyResult SendFileBytes(const FileDescriptor& file, uint64_t size, RudpConnection& connection,
                         const CopyProgress& progress) {
    Bytes chunk(kChunkSize);
    // No pause between chunks: the connection lets out no more than its congestion allowance and the peer's room, and
    // so goes at the pace of the acknowledgements. A pause of 5 ms after each 8 KiB would hold any link to 1.6 MB/s.
    while (size > 0) {
        const size_t count = file.Read(AtMost(chunk, size)).value_or(0);
        if (count == 0) return CopyResult::FileFailed;
        if (!connection.WriteAll(AtMost(chunk, count))) return CopyResult::ConnectionEnded;
        size -= count;
        if (progress) progress(count);
    }
    return CopyResult::Done;
}

CopyResult ReceiveFileBytes(RudpConnection& connection, uint64_t size, FileDescriptor file,
                            const CopyProgress& progress) {
    Bytes chunk(kChunkSize);
    while (size > 0) {
        const int count = connection.Read(AtMost(chunk, size));
        if (count < 0) return CopyResult::ConnectionEnded;
        if (!file.WriteAll(AtMost(chunk, count))) return WriteFailure();
        size -= count;
        if (progress) progress(count);
    }
    // Some file systems find that the disk is full only when the data reaches it.
    return fdatasync(file.Get()) == 0 && file.Close() ? CopyResult::Done : WriteFailure();
}

std::string MakeUniqueFileName(const std::string& path, int number) {
    size_t dot = path.find_last_of("./");
    if (dot == std::string::npos || path[dot] == '/') dot = path.size();
    return FormatString("%s(%d)%s", path.substr(0, dot), number, path.substr(dot));
}

CreatedFile CreateUniqueFile(const std::string& path) {
    for (int number = 0;; ++number) {
        std::string name = number == 0 ? path : MakeUniqueFileName(path, number);
        FileDescriptor file = OpenFile(name, OpenMode::CreateNew);
        if (file || errno != EEXIST) return {std::move(file), std::move(name)};
    }
}

}  // namespace ilumerio
