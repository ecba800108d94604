#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/system/FileDescriptor.h"

namespace ilumerio {

enum class FileAccess { Ordinary, OwnerOnly };

enum class OpenMode {
    Read,
    Append,     ///< Creates the file when it is missing.
    Overwrite,  ///< Creates the file or empties it.
    CreateNew,  ///< Fails when the name is taken.
};

/// Holds no descriptor on failure; `errno` then says why.
FileDescriptor OpenFile(const std::string& path, OpenMode mode, FileAccess access = FileAccess::Ordinary);

std::optional<std::string> ReadFile(const std::string& path);

/// Writes beside `path` and renames, so that a crash leaves either the old file or the new one. The draft that a killed
/// writer leaves behind ("path.new0"...) is taken over by the next save of `path`. On failure `errno` says why. Any
/// thread.
bool WriteFileAtomically(const std::string& path, std::string_view content, FileAccess access = FileAccess::Ordinary);

/// Whether the last `WriteFileAtomically` of the calling thread that failed found no room, as `IsNoRoomError` says,
/// so that a caller that only heard "not saved" may tell the user to make room.
bool LastFailedWriteFoundNoRoom();

/// Renames an unreadable file to the first free of "path.damaged", "path.damaged2"..., so that no save destroys it.
bool SetAside(const std::string& path);

/// Whether a write failed for want of room: the disk or the user's quota is full, or the file may grow no further.
bool IsNoRoomError(int error);

bool FileExists(const std::string& path);
bool RemoveFile(const std::string& path);

/// 0 when the file cannot be examined.
uint64_t FileSizeOf(const std::string& path);

/// Creates the missing parents too. True when the folder exists afterwards.
bool CreateFolder(const std::string& path);

}  // namespace ilumerio
