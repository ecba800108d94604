#include "media/sound/StreamSource.h"

#include <unistd.h>

#include <array>
#include <atomic>

#include "platform/system/Files.h"

namespace ilumerio {
namespace {

class FileStreamSource final : public StreamSource {
public:
    FileStreamSource(FileDescriptor file, uint64_t size) : m_File(std::move(file)), m_Size(size) {}

    size_t Read(std::span<uint8_t> buffer) override { return m_Aborted ? 0 : m_File.Read(buffer).value_or(0); }
    void Abort() override { m_Aborted = true; }
    bool Seek(uint64_t position) override { return lseek(m_File.Get(), static_cast<off_t>(position), SEEK_SET) >= 0; }
    uint64_t Size() const override { return m_Size; }

private:
    const FileDescriptor m_File;
    const uint64_t m_Size;
    std::atomic<bool> m_Aborted = false;
};

class MemoryStreamSource final : public StreamSource {
public:
    explicit MemoryStreamSource(std::shared_ptr<const std::string> image) : m_Image(std::move(image)) {}

    size_t Read(std::span<uint8_t> buffer) override {
        const size_t count = m_Image->copy(reinterpret_cast<char*>(buffer.data()), buffer.size(), m_Position);
        m_Position += count;
        return count;
    }

    bool Seek(uint64_t position) override {
        m_Position = std::min(position, Size());
        return true;
    }

    uint64_t Size() const override { return m_Image->size(); }

private:
    const std::shared_ptr<const std::string> m_Image;
    size_t m_Position = 0;
};

}  // namespace

bool StreamSource::ReadAll(std::span<uint8_t> buffer) {
    while (!buffer.empty()) {
        const size_t count = Read(buffer);
        if (count == 0) return false;
        buffer = buffer.subspan(count);
    }
    return true;
}

bool StreamSource::Skip(uint64_t count) {
    std::array<uint8_t, 4096> scratch;
    while (count > 0) {
        const std::span piece(scratch.data(), std::min<uint64_t>(count, scratch.size()));
        if (!ReadAll(piece)) return false;
        count -= piece.size();
    }
    return true;
}

std::unique_ptr<StreamSource> OpenFileStreamSource(const std::string& path) {
    FileDescriptor file = OpenFile(path, OpenMode::Read);
    if (!file) return nullptr;
    return std::make_unique<FileStreamSource>(std::move(file), FileSizeOf(path));
}

std::unique_ptr<StreamSource> OpenMemoryStreamSource(std::shared_ptr<const std::string> image) {
    return std::make_unique<MemoryStreamSource>(std::move(image));
}

}  // namespace ilumerio
