#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "xTunnel/TunnelFrame.h"

namespace ilumerio {

struct TunnelChannel {
    std::string key;
    Endpoint application;  ///< The local socket whose datagrams it carries.
    bool relay = false;
    uint16_t number = 0;  ///< 0 until it is granted.
    bool isSip = false;   ///< Its frames have the SIP connection to themselves.
};

/// The channels of a tunnel client, and the requests on their way to the server. Its lock is a leaf.
class TunnelTable {
public:
    struct CreateRequest {
        std::vector<TunnelChannel> channels;  ///< One, or a pair.
        size_t answers = 0;

        bool IsComplete() const { return answers == channels.size(); }
        bool IsGranted() const { return channels.front().number != 0 && channels.back().number != 0; }
    };
    struct DestinationRequest {
        uint16_t channel;
        std::string host;
        uint16_t port;
    };
    struct CloseRequest {
        uint16_t channel;
    };
    using Request = std::variant<CreateRequest, DestinationRequest, CloseRequest>;

    struct Outgoing {
        Bytes frames;
        bool forSip = false;  ///< Which of the two connections carries them.
    };

    using Test = std::function<bool(const TunnelChannel&)>;

    void Queue(Request request);

    /// The next request, unless one for a channel still awaits its answer.
    std::optional<Outgoing> TakeOutgoing();

    /// Takes the server's answer, and returns the request as it stands then. Empty when no answer was due.
    std::optional<CreateRequest> Answer(uint16_t channel);
    std::vector<CreateRequest> PendingCreates() const;

    // Of several channels that pass the test, the oldest.
    std::optional<TunnelChannel> Find(const Test& test) const;
    std::optional<TunnelChannel> Remove(const Test& test);

    void ClearChannels();

private:
    Outgoing Encode(const CreateRequest& request) const;
    Outgoing Encode(const DestinationRequest& request) const;
    Outgoing Encode(const CloseRequest& request) const;

    /// Gives a destination for channel 0, queued right behind a request for a channel, its number or drops it.
    void SettleFollower(const CreateRequest& request);
    uint16_t SipChannel() const;

    mutable std::mutex m_Mutex;
    std::vector<TunnelChannel> m_Channels;
    std::deque<Request> m_Requests;
    bool m_AwaitsAnswer = false;  ///< For the request at the front.
};

}  // namespace ilumerio
