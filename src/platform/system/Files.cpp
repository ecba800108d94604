#include "platform/system/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>

#include "platform/system/Random.h"

namespace ilumerio {
namespace {

int FlagsOf(OpenMode mode) {
    switch (mode) {
    case OpenMode::Append:
        return O_WRONLY | O_CREAT | O_APPEND;
    case OpenMode::Overwrite:
        return O_WRONLY | O_CREAT | O_TRUNC;
    case OpenMode::CreateNew:
        return O_WRONLY | O_CREAT | O_EXCL;
    case OpenMode::Read:
        break;
    }
    return O_RDONLY;
}

}  // namespace

FileDescriptor OpenFile(const std::string& path, OpenMode mode, FileAccess access) {
    const mode_t permissions = access == FileAccess::OwnerOnly ? 0600 : 0666;
    return FileDescriptor(open(path.c_str(), FlagsOf(mode) | O_CLOEXEC, permissions));
}

std::optional<std::string> ReadFile(const std::string& path) {
    const FileDescriptor file = OpenFile(path, OpenMode::Read);
    if (!file) return std::nullopt;
    std::string content;
    std::array<uint8_t, 65536> buffer;
    while (const auto count = file.Read(buffer)) {
        if (*count == 0) return content;
        content.append(reinterpret_cast<const char*>(buffer.data()), *count);
    }
    return std::nullopt;
}

bool WriteFileAtomically(const std::string& path, std::string_view content, FileAccess access) {
    const std::string draft = path + ".new" + std::to_string(RandomUInt32());
    FileDescriptor file = OpenFile(draft, OpenMode::CreateNew, access);
    if (!file) return false;
    if (file.WriteAll(content) && fsync(file.Get()) == 0 && file.Close() && rename(draft.c_str(), path.c_str()) == 0) {
        return true;
    }
    RemoveFile(draft);
    return false;
}

bool SetAside(const std::string& path) {
    std::string target = path + ".damaged";
    for (int number = 2; FileExists(target); ++number)
        target = path + ".damaged" + std::to_string(number);
    return rename(path.c_str(), target.c_str()) == 0;
}

bool FileExists(const std::string& path) {
    return access(path.c_str(), F_OK) == 0;
}

bool RemoveFile(const std::string& path) {
    return unlink(path.c_str()) == 0;
}

uint64_t FileSizeOf(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 ? static_cast<uint64_t>(status.st_size) : 0;
}

bool CreateFolder(const std::string& path) {
    std::error_code error;
    std::filesystem::create_directories(path, error);
    return std::filesystem::is_directory(path, error);
}

}  // namespace ilumerio
