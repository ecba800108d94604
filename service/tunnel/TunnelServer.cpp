/*
 * Runs one loop that polls the sockets of all sessions together with the listener, hands out
 * finished lookups, serves the sessions in order and accepts last. While it runs, only its thread
 * touches the sessions, so they need no lock; the lookup thread merely wakes the poller. Sessions
 * call back for what spans connections, such as the channel limits and closing a channel.
 */
#include "service/tunnel/TunnelServer.h"

#include <algorithm>
#include <cerrno>

#include "platform/system/ThisThread.h"
#include "service/ServiceOptions.h"

namespace ilumerio::service {
namespace {

constexpr std::chrono::milliseconds kPauseWithoutDescriptors{10};

}  // namespace

TunnelServer::TunnelServer(AddressPolicy policy, uint16_t port)
    : m_Policy(std::move(policy)), m_Listener(TcpListener::Listen({m_Policy.Address(), port})) {
    if (!m_Listener)
        throw StartError::FromErrno("open the tunnel's TCP port " + Endpoint{m_Policy.Address(), port}.ToString());
    // Starts last, so that the thread never runs without a listener.
    Start();
}

TunnelServer::~TunnelServer() {
    Stop();
    m_Poller.Wake();
    Join();
}

void TunnelServer::Run() {
    SetThisThreadName("Tunnel server");
    std::vector<PollItem> items;
    std::vector<size_t> counts;
    while (!IsStopping()) {
        items.clear();
        counts.clear();
        for (const auto& session : m_Sessions) {
            const size_t before = items.size();
            session->AddPollItems(items);
            // Counted now, because serving one session can close channels of another, whose items
            // would then no longer match its channels.
            counts.push_back(items.size() - before);
        }
        items.push_back({m_Listener.Descriptor()});
        m_Poller.Wait(items);

        for (const HostLookups::Result& result : m_Lookups.TakeResults()) {
            for (const auto& session : m_Sessions)
                session->TakeLookup(result);
        }
        std::span<const PollItem> rest = items;
        auto session = m_Sessions.begin();
        for (const size_t count : counts) {
            // Erasing a finished session yields its successor, so the iterator and `counts` stay
            // in step.
            session = (*session)->Serve(rest.first(count)) ? session + 1 : m_Sessions.erase(session);
            rest = rest.subspan(count);
        }
        // A new session has no entry in `counts`, so it must not join before the loop above is
        // done.
        if (items.back().readable) Accept();
    }
}

void TunnelServer::Accept() {
    TcpSocket socket = m_Listener.Accept();
    if (!socket) {
        // The caller then stays in the queue, and would keep this thread spinning.
        if (errno == EMFILE || errno == ENFILE) m_Poller.Wait({}, kPauseWithoutDescriptors);
        return;
    }
    const uint32_t client = socket.RemoteEndpoint().address;
    const auto connections = static_cast<size_t>(std::ranges::count(m_Sessions, client, &TunnelSession::Client));
    if (m_Policy.Serves(client) && connections < kMaxConnectionsPerAddress && m_Sessions.size() < kMaxConnections) {
        // The base is private, so the conversion has to happen here; `make_unique` could not do
        // it.
        TunnelSessionHost& host = *this;
        m_Sessions.push_back(std::make_unique<TunnelSession>(std::move(socket), m_Policy, host));
    }
}

bool TunnelServer::MayOpenChannel(uint32_t client) const {
    size_t all = 0;
    size_t own = 0;
    for (const auto& session : m_Sessions) {
        all += session->ChannelCount();
        if (session->Client() == client) own += session->ChannelCount();
    }
    return own < kMaxChannelsPerAddress && all < kMaxChannels;
}

void TunnelServer::CloseChannel(uint32_t client, uint16_t channel) {
    for (const auto& session : m_Sessions)
        if (session->Client() == client) session->CloseChannel(channel);
}

}  // namespace ilumerio::service
