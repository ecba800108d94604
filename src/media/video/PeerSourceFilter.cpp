#include "media/video/PeerSourceFilter.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "media/video/MediaKind.h"
#include "platform/system/Files.h"
#include "platform/system/Folders.h"

namespace ilumerio {
namespace {

constexpr uint64_t kSmallestLead = 20000;

FileDescriptor OpenSpool() {
    std::string path = GetTempFolder() + "streamXXXXXX";
    FileDescriptor file(mkostemp(path.data(), O_CLOEXEC));
    RemoveFile(path);
    return file;
}

size_t ReadFileAt(const FileDescriptor& file, uint64_t position, std::span<uint8_t> buffer) {
    return std::max<ssize_t>(0, pread(file.Get(), buffer.data(), buffer.size(), static_cast<off_t>(position)));
}

/// A local file that notes in `header` how far the reads reach into its first half, and back into its second.
class ProbeRecorder final : public graph::ByteSource {
public:
    ProbeRecorder(const std::string& path, StreamHeader& header)
        : m_File(OpenFile(path, OpenMode::Read)), m_Header(header) {}

    size_t ReadAt(uint64_t position, std::span<uint8_t> buffer) override {
        const size_t count = ReadFileAt(m_File, position, buffer);
        if (count == 0 || position >= Length()) return 0;
        if (position <= Length() / 2) {
            m_Header.leadSize = std::max(m_Header.leadSize, static_cast<uint32_t>(position + count));
        } else if (m_Header.tailOffset == 0 || position < m_Header.tailOffset) {
            m_Header.tailOffset = static_cast<uint32_t>(position);
        }
        return count;
    }

    uint64_t Length() const override { return m_Header.fileSize; }

private:
    const FileDescriptor m_File;
    StreamHeader& m_Header;
};

}  // namespace

PeerSourceFilter::PeerSourceFilter(const StreamHeader& header) : m_Header(header), m_Spool(OpenSpool()) {}

bool PeerSourceFilter::Append(ByteView bytes) {
    const std::lock_guard lock(m_Mutex);
    const auto store = [&](uint64_t start, uint64_t size, uint64_t& received) {
        const size_t count = std::min<uint64_t>(bytes.size(), size - received);
        if (pwrite(m_Spool.Get(), bytes.data(), count, static_cast<off_t>(start + received)) !=
            static_cast<ssize_t>(count))
            return false;
        received += count;
        bytes = bytes.subspan(count);
        return true;
    };
    m_Changed.notify_all();
    return store(m_Header.tailOffset, m_Header.TailSize(), m_TailReceived) && store(0, Length(), m_Received);
}

void PeerSourceFilter::EndOfInput() {
    const std::lock_guard lock(m_Mutex);
    m_Ended = true;
    m_Changed.notify_all();
}

void PeerSourceFilter::Abort() {
    const std::lock_guard lock(m_Mutex);
    m_Ended = m_Aborted = true;
    m_Changed.notify_all();
}

uint64_t PeerSourceFilter::Received() const {
    const std::lock_guard lock(m_Mutex);
    return m_Received;
}

uint64_t PeerSourceFilter::Outstanding() const {
    const std::lock_guard lock(m_Mutex);
    return m_Header.TailSize() - m_TailReceived + Length() - m_Received;
}

bool PeerSourceFilter::WaitForLead() {
    std::unique_lock lock(m_Mutex);
    return WaitFor(lock, 0, std::max<uint64_t>(kSmallestLead, m_Header.leadSize));
}

void PeerSourceFilter::SetBuffering(uint64_t bytes, std::function<void(bool)> onBuffering) {
    m_BufferingBytes = std::max<uint64_t>(bytes, 1);
    m_OnBuffering = std::move(onBuffering);
}

uint64_t PeerSourceFilter::StoredFrom(uint64_t position) const {
    const bool hasTail = m_Header.TailSize() > 0 && m_TailReceived == m_Header.TailSize();
    if (hasTail && std::max(position, m_Received) >= m_Header.tailOffset) return Length() - position;
    return m_Received - std::min(position, m_Received);
}

bool PeerSourceFilter::WaitFor(std::unique_lock<std::mutex>& lock, uint64_t position, uint64_t count) {
    const auto enough = [&] { return StoredFrom(position) >= std::min(count, Length() - position); };
    m_Changed.wait(lock, [&] { return m_Ended || enough(); });
    return enough() && !m_Aborted;
}

size_t PeerSourceFilter::ReadAt(uint64_t position, std::span<uint8_t> buffer) {
    if (position >= Length()) return 0;
    std::unique_lock lock(m_Mutex);
    if (StoredFrom(position) == 0 && !m_Ended) {
        if (m_OnBuffering) m_OnBuffering(true);
        WaitFor(lock, position, m_BufferingBytes);
        if (m_OnBuffering) m_OnBuffering(false);
    }
    const uint64_t count = m_Aborted ? 0 : std::min<uint64_t>(buffer.size(), StoredFrom(position));
    return ReadFileAt(m_Spool, position, buffer.first(count));
}

bool DescribeFilm(const std::string& path, StreamHeader& header) {
    const auto kind = MediaKindFromExtension(path);
    if (!kind) return false;
    header.media[0] = static_cast<uint8_t>(*kind);
    ProbeRecorder file(path, header);
    return graph::Demuxer().Open(file, ContainerOf(*kind));
}

}  // namespace ilumerio
