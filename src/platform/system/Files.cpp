#include "platform/system/Files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <utility>

namespace ilumerio {
namespace {

thread_local bool t_LastFailureFoundNoRoom = false;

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

mode_t PermissionsOf(FileAccess access) {
    return access == FileAccess::OwnerOnly ? 0600 : 0666;
}

// A save holds its draft locked from before writing it until after renaming it, so a draft that nobody holds was left
// by a writer that died, and the next save of the same file takes it over. There are as many drafts of a file as saves
// of it that ran at once, never more.
constexpr int kMaxDrafts = 16;
constexpr int kMaxAttempts = 4 * kMaxDrafts;

enum class Claim {
    Ours,    ///< The name leads to the file we hold, and nothing else does.
    Moved,   ///< The name leads elsewhere now, or nowhere: the file we hold was renamed meanwhile.
    Linked,  ///< The file we hold has another name too, so it is no draft of ours.
};

Claim ClaimOf(int descriptor, const std::string& name) {
    struct stat held {};
    struct stat named {};
    if (fstat(descriptor, &held) != 0 || lstat(name.c_str(), &named) != 0 || held.st_dev != named.st_dev ||
        held.st_ino != named.st_ino) {
        return Claim::Moved;
    }
    return named.st_nlink == 1 ? Claim::Ours : Claim::Linked;
}

struct Draft {
    std::string name;
    FileDescriptor file;  ///< Locked and empty.
};

std::optional<Draft> TakeDraft(const std::string& path, FileAccess access) {
    int number = 0;
    for (int attempt = 0; attempt < kMaxAttempts && number < kMaxDrafts; ++attempt) {
        std::string name = path + ".new" + std::to_string(number);
        FileDescriptor file(open(name.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, PermissionsOf(access)));
        if (!file) {
            // Something that is no draft of ours holds the name (a link, a folder, a file we may not write): pass it
            // by.
            if (errno != ELOOP && errno != EACCES && errno != EISDIR) return std::nullopt;
            ++number;
            continue;
        }
        if (flock(file.Get(), LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK) return std::nullopt;
            ++number;  // A save that is running.
            continue;
        }
        const Claim claim = ClaimOf(file.Get(), name);
        if (claim == Claim::Linked) {
            ++number;  // Emptying it would empty that other file.
            continue;
        }
        // Between our open and our lock its holder may have renamed it into place; then the name is free again.
        if (claim == Claim::Moved) continue;
        if (ftruncate(file.Get(), 0) != 0) return std::nullopt;
        if (access == FileAccess::OwnerOnly && fchmod(file.Get(), PermissionsOf(access)) != 0) return std::nullopt;
        return Draft{std::move(name), std::move(file)};
    }
    return std::nullopt;
}

}  // namespace

FileDescriptor OpenFile(const std::string& path, OpenMode mode, FileAccess access) {
    return FileDescriptor(open(path.c_str(), FlagsOf(mode) | O_CLOEXEC, PermissionsOf(access)));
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
    auto draft = TakeDraft(path, access);
    // Renamed while it is still locked, so that no other save can take it over meanwhile.
    if (draft && draft->file.WriteAll(content) && fsync(draft->file.Get()) == 0 &&
        rename(draft->name.c_str(), path.c_str()) == 0) {
        return true;
    }
    const int error = errno;
    if (draft) RemoveFile(draft->name);
    t_LastFailureFoundNoRoom = IsNoRoomError(error);
    errno = error;
    return false;
}

bool LastFailedWriteFoundNoRoom() {
    return t_LastFailureFoundNoRoom;
}

bool SetAside(const std::string& path) {
    std::string target = path + ".damaged";
    for (int number = 2; FileExists(target); ++number)
        target = path + ".damaged" + std::to_string(number);
    return rename(path.c_str(), target.c_str()) == 0;
}

bool IsNoRoomError(int error) {
    return error == ENOSPC || error == EDQUOT || error == EFBIG;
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
