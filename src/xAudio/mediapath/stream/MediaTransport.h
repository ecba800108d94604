#pragma once

#include "xUtil/Bytes.h"

namespace ilumerio {

/// How one stream's packets come and go.
class MediaTransport {
public:
    /// Called on the transport's thread, with no lock held that sending takes.
    class Listener {
    public:
        virtual ~Listener() = default;

        /// May change the datagram. True when it was part of the stream, and not junk.
        virtual bool OnRxRtp(std::span<uint8_t> datagram) = 0;
        virtual void OnRxRtcp(ByteView datagram) = 0;
        virtual void OnSourceChanged() = 0;
    };

    /// No call to the listener outlasts this.
    virtual ~MediaTransport() = default;

    /// Once.
    virtual void Attach(Listener& listener) = 0;

    // Any thread may call. Nothing is retried.
    virtual void SendRtp(ByteView prefix, ByteView packet) = 0;
    virtual void SendRtcp(ByteView packet) = 0;
};

}  // namespace ilumerio
