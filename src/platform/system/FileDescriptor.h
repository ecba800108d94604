#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

namespace ilumerio {

/// Owns a file descriptor. Reads and writes go on after a signal.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int descriptor) : m_Descriptor(descriptor) {}
    FileDescriptor(FileDescriptor&& other) noexcept : m_Descriptor(std::exchange(other.m_Descriptor, -1)) {}
    FileDescriptor& operator=(FileDescriptor other) noexcept {
        std::swap(m_Descriptor, other.m_Descriptor);
        return *this;
    }
    ~FileDescriptor() { Close(); }

    int Get() const { return m_Descriptor; }
    explicit operator bool() const { return m_Descriptor >= 0; }

    /// The number of bytes read, 0 at the end of the file; empty on an error.
    std::optional<size_t> Read(std::span<uint8_t> buffer) const;
    bool WriteAll(std::span<const uint8_t> bytes) const;
    bool WriteAll(std::string_view text) const;

    /// False when the system reports that earlier writes were lost.
    bool Close();

private:
    int m_Descriptor = -1;
};

}  // namespace ilumerio
