#pragma once

#include <functional>
#include <string>

#include "network/rudp/RudpConnection.h"
#include "platform/system/FileDescriptor.h"

namespace ilumerio {

enum class CopyResult { Done, FileFailed, DiskFull, ConnectionEnded };

using CopyProgress = std::function<void(size_t bytes)>;

/// Sends `size` bytes from the file's current position. A file that ends early has failed.
CopyResult SendFileBytes(const FileDescriptor& file, uint64_t size, RudpConnection& connection,
                         const CopyProgress& progress = {});

/// Writes the next `size` bytes into the file, and closes it when they are on disk. `DiskFull` when there was no room.
CopyResult ReceiveFileBytes(RudpConnection& connection, uint64_t size, FileDescriptor file,
                            const CopyProgress& progress = {});

/// The `number`th other name for `path`: "report.txt" gives "report(1).txt".
std::string MakeUniqueFileName(const std::string& path, int number);

struct CreatedFile {
    FileDescriptor file;  ///< None when it could not be created.
    std::string path;
};

/// Creates the file, or else the first of its other names that is free.
CreatedFile CreateUniqueFile(const std::string& path);

}  // namespace ilumerio
