#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "xSSL/TlsOptions.h"

namespace ilumerio {

/// The TLS client of one TCP connection. It verifies the server's chain and name, and belongs to one thread.
/// `Connect`, `Read` and `Write` return a positive number on success; `GetError` says what any result means.
class TcpSecurityContext {
public:
    // Results of `GetError`. Any other is a failure: the library's number, or -1 before `Init`.
    static constexpr int kClosed = 32762;  ///< The server has ended the connection.
    static constexpr int kWantRead = 32763;
    static constexpr int kWantWrite = 32764;
    static constexpr int kNoError = 32765;

    TcpSecurityContext();
    ~TcpSecurityContext();

    /// False for an unknown method, or without a server name.
    bool Init(const TlsOptions& options);

    /// The connected socket stays the caller's.
    void SetFd(int socket);

    /// The handshake. On a socket that does not block, call again when the socket is ready.
    int Connect();

    /// Gives at most one record, of up to 16384 bytes.
    int Read(std::span<uint8_t> buffer, bool peek = false);

    /// After `kWantRead` or `kWantWrite`, call again with the same bytes.
    int Write(std::span<const uint8_t> bytes);

    /// Logs the failures.
    int GetError(int result) const;
    static std::string ErrorName(int error);

    void Free();

    /// Releases the library's global state. For the end of the process; it does nothing while a connection lives.
    static void CleanUp();

private:
    struct Session;

    /// The library would otherwise shake hands by itself, and skip the check of the name.
    bool IsSecured() const;

    std::unique_ptr<Session> m_Session;
};

}  // namespace ilumerio
