#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "network/tcp/OutputQueue.h"
#include "platform/net/Poller.h"
#include "platform/net/TcpSocket.h"
#include "xSSL/TlsOptions.h"

namespace ilumerio {

class TcpSecurityContext;

/// The client end of a TCP connection, plain or under TLS, with a buffer for what the socket cannot take yet.
/// It belongs to one thread. Only `Connect` and `StartTls` wait, and they do it through the caller's function.
class ClientStream {
public:
    /// Sleeps on the socket for a while, as `Poller::Wait` does. False gives up.
    using Waiter = std::function<bool(PollItem& socket)>;

    enum class ConnectResult { Connected, UnknownHost, Failed, GivenUp };

    /// The longest TLS record, and so the size of a good buffer for `Read` under TLS.
    static constexpr size_t kReadSize = 16384;

    /// In the clear a read may take more at once, which a large body needs: fewer calls, wake-ups and handings-on.
    static constexpr size_t kPlainReadSize = 131072;

    ClientStream();
    ~ClientStream();

    /// `host` is a name or a dotted address. After `Failed`, `errno` says why. Goes on from `BeginConnect`.
    ConnectResult Connect(const std::string& host, int port, const Waiter& wait, uint32_t localAddress = kAnyAddress);

    /// Where `host` is a dotted address, which needs no lookup, starts to connect without waiting, so that a thread
    /// other than the stream's may do it before the stream's own starts; `Connect` with the same arguments then goes
    /// on from there. False with nothing begun for a name, or where the start fails, which `Connect` then repeats.
    bool BeginConnect(const std::string& host, int port, uint32_t localAddress = kAnyAddress);

    /// Whether `BeginConnect` found the connection made already, as one on this machine or its links often is by the
    /// time the call returns. `Connect` then reports it made, and a reset that came meanwhile is the first read's.
    bool IsConnected() const { return m_Begun == Begun::Connected; }

    /// The handshake, after whatever is still buffered has left in the clear.
    bool StartTls(TlsOptions options, const Waiter& wait);

    /// Never `Ok` with no bytes. Under TLS, with a buffer below `kReadSize`, read until `WouldBlock` before waiting
    /// again: what is left of a record lies in the TLS library, where no wait sees it.
    IoResult Read(std::span<uint8_t> buffer);

    /// The buffer that one `Read` may fill: a record under TLS, else `kPlainReadSize`.
    size_t ReadSize() const { return m_Tls ? kReadSize : kPlainReadSize; }

    /// Only buffers the bytes: `Flush` sends them. Bytes moved in are sent from where they lie.
    void Write(ByteView bytes) { m_Output.Append(bytes); }
    void Write(std::string&& bytes) { m_Output.Append(std::move(bytes)); }

    /// Sends as much as the socket takes. False when the connection has failed.
    bool Flush();
    size_t Unsent() const { return m_Output.Size(); }

    /// What to wait for: data, and room while something is unsent.
    PollItem ToPoll() const;

    void Close();

    const TcpSocket& GetSocket() const { return m_Socket; }
    Endpoint Remote() const { return m_Remote; }

private:
    /// True once the connect has started; else `result` says why not.
    bool Begin(const std::string& host, std::optional<uint32_t> address, int port, uint32_t localAddress,
               ConnectResult& result);
    IoResult WriteSome();
    IoResult TlsResult(int result) const;

    TcpSocket m_Socket;
    std::unique_ptr<TcpSecurityContext> m_Tls;
    std::string m_Host;
    Endpoint m_Remote;
    OutputQueue m_Output;
    size_t m_RecordInFlight = 0;  ///< TLS wants an interrupted write repeated with the same length.
    enum class Begun { No, Pending, Connected };
    Begun m_Begun = Begun::No;  ///< By `BeginConnect`, for `Connect` to go on with.
};

}  // namespace ilumerio
