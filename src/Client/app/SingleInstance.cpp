/*
 * Lets a lock file decide which process is the first for a folder, and carries hand-overs to it
 * through a datagram socket in that folder. The constructor settles the role; then the second
 * instance calls Send, and the first calls Receive when its descriptor is readable. Both load the
 * key for the hand-over from the same folder.
 */
#include "Client/app/SingleInstance.h"

#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <array>
#include <thread>

#include "platform/system/Files.h"
#include "settings/UserKeys.h"

namespace ilumerio {
namespace {

constexpr char kLockName[] = "instance.lock";
constexpr char kSocketName[] = "instance.socket";
constexpr size_t kMaxMessageSize = 2048;

// The first instance may have its lock and not yet its socket.
constexpr int kSendAttempts = 40;
// With 40 attempts this gives the first instance about two seconds.
constexpr std::chrono::milliseconds kSendPause(50);

/// Goes through the folder's descriptor, since a socket's path may not be longer than 107 bytes.
sockaddr_un AddressIn(const FileDescriptor& folder) {
    sockaddr_un address{.sun_family = AF_UNIX};
    const std::string path = "/proc/self/fd/" + std::to_string(folder.Get()) + '/' + kSocketName;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    return address;
}

}  // namespace

// The order of the members matters: TakeRole uses the three descriptors, so they must be opened
// before m_Role is set.
SingleInstance::SingleInstance(const std::string& folder)
    : m_Folder(OpenFile(folder, OpenMode::Read)),
      m_Lock(OpenFile(folder + kLockName, OpenMode::Append, FileAccess::OwnerOnly)),
      m_Socket(socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)),
      m_Role(TakeRole(folder)),
      m_Key(UserKeys::LoadOrCreate(folder).handOverKey) {}

SingleInstance::Role SingleInstance::TakeRole(const std::string& folder) {
    if (!m_Folder || !m_Lock || !m_Socket) return Role::Failed;
    // The lock comes before the removal below, or a second instance would delete the socket of the
    // running one.
    if (flock(m_Lock.Get(), LOCK_EX | LOCK_NB) != 0) return errno == EWOULDBLOCK ? Role::Second : Role::Failed;

    // Some file systems hold no sockets. The client then runs all the same, and takes no hand-overs.
    RemoveFile(folder + kSocketName);
    const sockaddr_un address = AddressIn(m_Folder);
    // Access is narrowed before bind makes the socket's file, so the file never exists with wider
    // access.
    if (fchmod(m_Socket.Get(), S_IRUSR | S_IWUSR) == 0) {
        std::ignore = bind(m_Socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
    }
    return Role::First;
}

bool SingleInstance::Send(const HandOver& handOver) const {
    const std::string message = handOver.Encode(m_Key);
    const sockaddr_un address = AddressIn(m_Folder);
    for (int attempt = 0; attempt < kSendAttempts; ++attempt) {
        if (sendto(m_Socket.Get(), message.data(), message.size(), MSG_NOSIGNAL,
                   reinterpret_cast<const sockaddr*>(&address), sizeof address) >= 0) {
            return true;
        }
        std::this_thread::sleep_for(kSendPause);
    }
    return false;
}

std::optional<HandOver> SingleInstance::Receive() {
    std::array<char, kMaxMessageSize> message;
    const ssize_t size = recv(m_Socket.Get(), message.data(), message.size(), 0);
    if (size < 0) return std::nullopt;
    auto handOver = HandOver::Decode({message.data(), static_cast<size_t>(size)}, m_Key);
    if (!handOver) return HandOver();
    // The old id is compared as the new one is stored, so the same hand-over twice in a row counts
    // once.
    return std::exchange(m_LastId, handOver->id) == handOver->id ? std::nullopt : handOver;
}

}  // namespace ilumerio
