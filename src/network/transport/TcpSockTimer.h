#pragma once

#include <deque>

#include "network/tcp/ClientStream.h"
#include "network/transport/SockTimer.h"
#include "xUtil/sync/Waits.h"

namespace ilumerio {

/// The TCP or TLS transport of the SIP stack. It connects once, and hands on the received bytes unframed.
class TcpSockTimer final : public SockTimer {
public:
    /// With `reconnect`, a lost connection is followed by `OnUnsent` and the timers go on until `Stop`, so that the
    /// owner can dial again with a new transport. Without it the thread ends.
    TcpSockTimer(SockTimerListener* listener, TlsOptions tls, bool reconnect);
    ~TcpSockTimer() override;

    /// Before `Start`. The system chooses the port, which `LocalPort` gives from `OnConnect` on.
    bool Bind(const std::string& address, int port) override;

    /// Without a listener it returns only after the attempt to connect. Always true.
    bool Start(const std::string& host, int port) override;

    /// Queues the text, also before the connection is made.
    bool Send(std::string_view text) override;

    /// True from `Start` until the attempt to connect has failed.
    bool IsConnected() const { return m_Connected; }

private:
    struct SentText {
        std::string text;
        Clock::time_point time;
    };

    void Run() override;
    bool Connect();
    void Serve();

    // These two return false when the connection is over.
    bool Write();
    bool Read(std::span<uint8_t> buffer);

    bool TakeNextText();
    void ForgetOldTexts();
    void ReportError();
    void ReportUnsent();

    const TlsOptions m_Tls;
    const bool m_Reconnect;
    std::string m_Host;
    int m_Port = 0;
    std::atomic<bool> m_Connected = false;
    SyncEvent m_Attempted;

    std::mutex m_QueueMutex;
    std::deque<std::string> m_Queue;

    // The thread's own.
    ClientStream m_Stream;
    std::deque<SentText> m_Sent;
};

}  // namespace ilumerio
