#pragma once

#include <optional>
#include <string>

#include "Client/app/HandOver.h"
#include "platform/system/FileDescriptor.h"

namespace ilumerio {

/// Keeps one user's folder to one client. The first instance holds a lock there and listens on a socket beside it,
/// which only that user can reach; the system frees the lock however the process ends.
class SingleInstance {
public:
    enum class Role { First, Second, Failed };

    /// `folder` ends in "/".
    explicit SingleInstance(const std::string& folder);

    Role GetRole() const { return m_Role; }

    /// For the second instance. False when the first does not listen.
    bool Send(const HandOver& handOver) const;

    // For the first instance.

    /// Readable when `Receive` has something.
    int Descriptor() const { return m_Socket.Get(); }

    /// Empty for a repeat. What cannot be read counts as a hand-over without requests.
    std::optional<HandOver> Receive();

private:
    Role TakeRole(const std::string& folder);

    FileDescriptor m_Folder;
    FileDescriptor m_Lock;
    FileDescriptor m_Socket;
    Role m_Role;
    std::string m_Key;
    std::string m_LastId;
};

}  // namespace ilumerio
