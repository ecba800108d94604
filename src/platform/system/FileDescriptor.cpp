/*
 * Wraps the POSIX read, write and close calls, turning their failures into an empty optional or
 * false.
 */
#include "platform/system/FileDescriptor.h"

#include <unistd.h>

#include <cerrno>

namespace ilumerio {

std::optional<size_t> FileDescriptor::Read(std::span<uint8_t> buffer) const {
    const ssize_t count = TEMP_FAILURE_RETRY(read(m_Descriptor, buffer.data(), buffer.size()));
    if (count < 0) return std::nullopt;
    return static_cast<size_t>(count);
}

bool FileDescriptor::WriteAll(std::span<const uint8_t> bytes) const {
    while (!bytes.empty()) {
        const ssize_t count = TEMP_FAILURE_RETRY(write(m_Descriptor, bytes.data(), bytes.size()));
        if (count <= 0) return false;
        // A write may take only part of the bytes: when 4 of 10 go out, the next turn offers the
        // remaining 6.
        bytes = bytes.subspan(static_cast<size_t>(count));
    }
    return true;
}

bool FileDescriptor::WriteAll(std::string_view text) const {
    return WriteAll({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

bool FileDescriptor::Close() {
    // The member is -1 before `close` runs, so a second call, such as the destructor's, closes
    // nothing and returns true.
    return m_Descriptor < 0 || close(std::exchange(m_Descriptor, -1)) == 0;
}

}  // namespace ilumerio
