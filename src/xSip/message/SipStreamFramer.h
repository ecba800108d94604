#pragma once

#include <string>
#include <string_view>

namespace ilumerio {

class DatagramSocketListener {
public:
    virtual ~DatagramSocketListener() = default;

    /// One whole message, valid during the call; empty for a keep-alive. It must not call the framer.
    virtual void OnDatagram(std::string_view message) = 0;
};

/// Cuts a TCP or TLS stream into SIP messages. Only the transport's thread may use it.
class SipStreamFramer {
public:
    static constexpr size_t kMaxMessageSize = 1024 * 1024;

    /// `sink` may be null; otherwise it must outlive the framer.
    explicit SipStreamFramer(DatagramSocketListener* sink) : m_Sink(sink) {}

    /// Hands on every message that the bytes complete. False, from then on, once a message exceeds
    /// `kMaxMessageSize`: the caller ends the stream.
    bool AddData(std::string_view bytes);

private:
    /// Returns how many bytes at the front of `stream` it handed on.
    size_t Deliver(std::string_view stream);

    DatagramSocketListener* m_Sink;
    std::string m_Buffer;      ///< The beginning of the next message.
    size_t m_Searched = 0;     ///< The blank line does not begin within so many of its bytes.
    size_t m_MessageSize = 0;  ///< 0 until its headers are complete.
    bool m_Overflowed = false;
};

}  // namespace ilumerio
