#pragma once

#include "platform/net/UdpSocket.h"

namespace ilumerio {

/// A socket with room for the burst of a key frame. Holds none on failure.
inline UdpSocket CreateBoundSocket(Endpoint local) {
    constexpr int kBufferBytes = 256 * 1024;
    UdpSocket socket = UdpSocket::Bind(local);
    if (socket) {
        socket.SetReceiveBufferSize(kBufferBytes);
        socket.SetSendBufferSize(kBufferBytes);
    }
    return socket;
}

}  // namespace ilumerio
