// How the SBC sends and receives.

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <optional>
#include <utility>

#include "network/MaskSecrets.h"
#include "network/transport/UdpSockTimer.h"
#include "xSBC/SbcRecord.h"
#include "xUtil/Log.h"
#include "xUtil/text/Text.h"

namespace ilumerio {
namespace {

constexpr std::string_view kKeepAlive = "\r\n";
constexpr std::string_view kRoutePlaceholder = "via=##";
constexpr std::string_view kOk = "SIP/2.0 200";

std::string RouteTag(Route route) {
    return "via=" + std::string(RouteName(route));
}

/// Whether the text holds the route's tag, "via=" and its name, read in place.
bool HasTag(std::string_view text, Route route) {
    constexpr std::string_view kTagStart = "via=";
    const std::string_view name = RouteName(route);
    for (size_t at = text.find(kTagStart); at != std::string_view::npos; at = text.find(kTagStart, at + 1)) {
        if (text.substr(at + kTagStart.size()).starts_with(name)) return true;
    }
    return false;
}

Route TaggedRoute(std::string_view text) {
    for (const Route route : {Route::Private, Route::Public, Route::Relay})
        if (HasTag(text, route)) return route;
    return Route::None;
}

std::string ApplyRouteTag(std::string message, Route route) {
    ReplaceFirst(message, kRoutePlaceholder, RouteTag(route));
    return message;
}

/// The size of `ApplyRouteTag(message, route)`, without making it.
size_t TaggedSize(std::string_view message, Route route) {
    return Contains(message, kRoutePlaceholder) ? message.size() - kRoutePlaceholder.size() + RouteTag(route).size()
                                                : message.size();
}

/// The text, filled with blanks to whole blocks. With a route, its tag stands in the place of the first "via=##": the
/// text is copied once, straight into the datagram. `tagged` tells whether it had that place.
Bytes Filled(std::string_view text, std::optional<Route> route = std::nullopt, bool* tagged = nullptr) {
    const size_t placeholder = route ? text.find(kRoutePlaceholder) : std::string_view::npos;
    if (tagged) *tagged = placeholder != std::string_view::npos;
    std::string_view head = text, tag, tail;
    std::string routeTag;
    if (placeholder != std::string_view::npos) {
        routeTag = RouteTag(*route);
        head = text.substr(0, placeholder);
        tag = routeTag;
        tail = text.substr(placeholder + kRoutePlaceholder.size());
    }
    Bytes bytes(Blowfish::PaddedSize(head.size() + tag.size() + tail.size()));
    uint8_t* next = bytes.data();
    for (const std::string_view part : {head, tag, tail}) {
        if (!part.empty()) std::memcpy(next, part.data(), part.size());
        next += part.size();
    }
    std::fill(next, bytes.data() + bytes.size(), ' ');
    return bytes;
}

Bytes Sealed(std::string_view text, const Blowfish& cipher) {
    Bytes bytes = Filled(text);
    SbcEncode(cipher, bytes);
    return bytes;
}

/// A header's name and its compact form, if it has one.
struct HeaderName {
    std::string_view full;
    std::string_view compact;
};

constexpr HeaderName kTo{"To", "t"};
constexpr HeaderName kFrom{"From", "f"};
constexpr HeaderName kCSeq{"CSeq", {}};
constexpr HeaderName kP2p{"P-P2P", {}};

/// The values of the first header lines of those names, read in one pass that ends once all are found. A value runs to
/// its line's end and on over the lines that fold it (RFC 3261 7.3.1: they begin with white space). Names match in any
/// case, in full or compact, with white space before the colon. Only header lines count: neither the start line, nor a
/// name inside another one ("Refer-To:") or inside a value, nor anything after the blank line that ends the headers. A
/// value stays empty when its header is missing.
template <size_t Count>
std::array<std::string_view, Count> HeadersOf(std::string_view message, const std::array<HeaderName, Count>& names) {
    constexpr std::string_view kLineEnd = "\r\n";
    std::array<std::string_view, Count> values;
    std::array<bool, Count> found{};
    size_t left = Count;
    for (size_t end = message.find(kLineEnd); end != std::string_view::npos && left > 0;) {
        const size_t start = end + kLineEnd.size();
        end = message.find(kLineEnd, start);
        const std::string_view line = message.substr(start, end == std::string_view::npos ? end : end - start);
        if (line.empty()) break;
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        // A line that begins with white space goes on with the one before, so its name never matches.
        std::string_view name = line.substr(0, colon);
        while (!name.empty() && IsOneOf(name.back(), " \t"))
            name.remove_suffix(1);
        for (size_t i = 0; i < Count; ++i) {
            const HeaderName& header = names[i];
            if (found[i] || !(EqualsIgnoreCase(name, header.full) ||
                              (!header.compact.empty() && EqualsIgnoreCase(name, header.compact))))
                continue;
            found[i] = true;
            size_t valueEnd = end;
            while (valueEnd != std::string_view::npos && valueEnd + kLineEnd.size() < message.size() &&
                   IsOneOf(message[valueEnd + kLineEnd.size()], " \t"))
                valueEnd = message.find(kLineEnd, valueEnd + kLineEnd.size());
            const size_t valueStart = start + colon + 1;
            values[i] =
                message.substr(valueStart, valueEnd == std::string_view::npos ? valueEnd : valueEnd - valueStart);
            --left;
            break;
        }
    }
    return values;
}

std::string_view HeaderOf(std::string_view message, const HeaderName& header) {
    return HeadersOf(message, std::array{header})[0];
}

/// The user part of a header value's address.
std::string_view UserIn(std::string_view value) {
    return ViewBetween(value, "sip:", "@");
}

std::string UserOf(std::string_view message, const HeaderName& header) {
    return std::string(UserIn(HeaderOf(message, header)));
}

bool AnswersInfo(std::string_view message, std::string_view cseq) {
    return message.starts_with(kOk) && Contains(cseq, "INFO");
}

}  // namespace

/// One message to one peer, by each of the routes that it takes: planned first, then sealed and sent in the order
/// planned.
struct SBC::Delivery {
    /// Where one copy goes: straight to `destination`, or to `firstHop` behind a relay header naming it.
    struct Copy {
        Route route = Route::None;
        Endpoint destination;
        std::optional<Endpoint> firstHop;
    };
    /// A message goes by each route at most once.
    static constexpr size_t kMaxCopies = 3;

    const std::string& message;
    Record& peer;
    UdpSockTimer& socket;
    std::array<Copy, kMaxCopies> copies{};
    size_t copyCount = 0;
    /// The copies as they leave; only the first when they carry no route tag, and are thus the same bytes.
    std::array<Bytes, kMaxCopies> sealed{};
    bool tagged = false;

    void Add(Copy copy) { copies.at(copyCount++) = copy; }
    std::span<const Copy> Copies() const { return std::span(copies).first(copyCount); }
    const Bytes& Sealed(size_t copy) const { return sealed[tagged ? copy : 0]; }
};

namespace {

/// The innermost batch open on this thread.
thread_local SBC::Batch* t_Batch = nullptr;

}  // namespace

SBC::Batch::Batch(SBC& sbc) : m_Sbc(sbc), m_Outer(t_Batch) {
    if (m_Outer) m_Outer->Flush();
    t_Batch = this;
}

SBC::Batch::~Batch() {
    t_Batch = m_Outer;
    // A destructor must not throw, also while the caller's own exception unwinds: what sending would have thrown to a
    // lone message's sender is logged instead.
    try {
        Flush();
    } catch (const std::exception& error) {
        Log(LogModule::Sbc, "SBC: held messages not sent: %s", error.what());
    }
}

void SBC::Batch::Hold(bool noRelayProbe, const std::string& message, UdpSockTimer& socket) {
    // The texts keep their room from one few to the next.
    m_Texts[m_HeldCount] = message;
    m_Held[m_HeldCount] = {noRelayProbe, &m_Texts[m_HeldCount], &socket};
    if (++m_HeldCount == kHeld) Flush();
}

void SBC::Batch::Flush() {
    const size_t count = std::exchange(m_HeldCount, 0);
    if (count > 0) m_Sbc.DeliverEach(std::span(m_Held).first(count));
}

void SBC::SendMessage(bool noRelayProbe, const std::string& message, UdpSockTimer* socket) {
    if (!socket || message.empty()) return;
    Batch* const batch = t_Batch && &t_Batch->m_Sbc == this ? t_Batch : nullptr;
    if (message == kKeepAlive) {
        if (batch) batch->Flush();  // Nothing overtakes what is held.
        Log(LogModule::Sbc, "Client PINHOLE PACKET - [%s:%d]", m_Params.reflectorAddress, kRelayPort);
        socket->SendToAddress(m_Reflector, AsBytes(message));
    } else if (batch) {
        batch->Hold(noRelayProbe, message, *socket);
    } else {
        DeliverEach(std::array{Outgoing{noRelayProbe, &message, socket}});
    }
}

void SBC::DeliverEach(std::span<const Outgoing> messages) {
    // A message that cannot be delivered is rejected in its turn, without the lock, which `RejectLocally` takes.
    while (!messages.empty()) {
        std::array<std::optional<Delivery>, Batch::kHeld> planned;
        std::span<std::optional<Delivery>> deliveries = std::span(planned).first(0);
        {
            const std::lock_guard lock(m_Mutex);
            for (const auto& [noRelayProbe, message, socket] :
                 messages.first(std::min(messages.size(), planned.size()))) {
                std::optional<Delivery>& delivery = planned[deliveries.size()];
                if (!Plan(delivery, noRelayProbe, *message, *socket)) break;
                deliveries = std::span(planned).first(deliveries.size() + 1);
            }
            Seal(deliveries);
            Send(deliveries);
        }
        messages = messages.subspan(deliveries.size());
        if (deliveries.size() < planned.size() && !messages.empty()) {
            RejectLocally(*messages.front().message, *messages.front().socket);
            messages = messages.subspan(1);
        }
    }
}

bool SBC::Plan(std::optional<Delivery>& delivery, bool noRelayProbe, const std::string& message, UdpSockTimer& socket) {
    if (IsLogging(LogModule::Sbc)) {
        Log(LogModule::Sbc, "Sending Message via SBC [Me= %s To=%s, From=%s]\n%s\n\n\n", m_Identity,
            UserOf(message, kTo), UserOf(message, kFrom), MaskSecrets(message));
    }
    const auto [to, from, cseq] = HeadersOf(message, std::array{kTo, kFrom, kCSeq});
    Record* const peer = Find(BuddyOf(UserIn(to), UserIn(from)));
    if (!peer || TaggedSize(message, Route::Private) > kMaxMessage) return false;
    const PeerNetwork& network = peer->network;
    Log(LogModule::Sbc, "Peer = %s     Visibility = %d Private- %s:%d  Public- %s:%d", peer->buddy, peer->visibility,
        network.privateAddress, network.privatePort, network.publicAddress, network.publicPort);
    if (network.privateAddress.empty() || network.privatePort == 0 || network.publicAddress.empty()) {
        Log(LogModule::Sbc, "Not Sending Message SBC parameters insufficient");
        return false;
    }

    delivery.emplace(message, *peer, socket);
    const bool isProbe =
        message.starts_with("INFO sip:") && (peer->visibility == Route::None || Contains(message, kRoutePlaceholder));
    const Route answerRoute = AnswersInfo(message, cseq) ? TaggedRoute(message) : Route::None;
    if (isProbe) {
        Probe(*delivery, noRelayProbe);
    } else {
        // The answer to a probe goes back the way the probe came.
        PlanByRoute(*delivery, answerRoute != Route::None ? answerRoute : peer->visibility);
    }
    if ((isProbe || answerRoute != Route::None) && peer->state == PeerState::Listed) peer->state = PeerState::Probed;
    return true;
}

void SBC::Probe(Delivery& delivery, bool noRelayProbe) const {
    // Peers without a NAT thus settle on the public route.
    if (const PeerNetwork& network = delivery.peer.network; network.privateAddress != network.publicAddress)
        PlanDirect(delivery, Route::Private);
    PlanDirect(delivery, Route::Public);
    if (!noRelayProbe) PlanRelayed(delivery);
}

void SBC::PlanByRoute(Delivery& delivery, Route route) const {
    if (route == Route::Relay) return PlanRelayed(delivery);
    if (route != Route::None) return PlanDirect(delivery, route);

    PlanDirect(delivery, Route::Private);
    if (const PeerNetwork& network = delivery.peer.network; network.privateAddress != network.publicAddress)
        PlanDirect(delivery, Route::Public);
    PlanRelayed(delivery);
}

void SBC::PlanDirect(Delivery& delivery, Route route) const {
    const PeerNetwork& network = delivery.peer.network;
    const Endpoint destination = route == Route::Private ? Endpoint::From(network.privateAddress, network.privatePort)
                                                         : Endpoint::From(network.publicAddress, network.publicPort);
    if (!destination.IsSet()) return;
    if (m_RelayOverride && route != Route::Private) return delivery.Add({route, destination, *m_RelayOverride});
    delivery.Add({route, destination, std::nullopt});
}

void SBC::PlanRelayed(Delivery& delivery) const {
    const Endpoint destination = Endpoint::From(delivery.peer.network.publicAddress, delivery.peer.routePort);
    if (m_RelayAllowed && !m_RelayOverride && destination.IsSet())
        delivery.Add({Route::Relay, destination, m_RelayServer});
}

void SBC::Seal(std::span<std::optional<Delivery>> deliveries) {
    // Copies differ only in their route's tag: without a place for it they are the same bytes, sealed once. Otherwise
    // the chains of a message's copies, and those of different messages, do not depend on each other, and are
    // enciphered side by side.
    std::array<const Blowfish*, Batch::kHeld * Delivery::kMaxCopies> ciphers;
    std::array<std::span<uint8_t>, Batch::kHeld * Delivery::kMaxCopies> texts;
    size_t count = 0;
    for (std::optional<Delivery>& delivery : deliveries) {
        if (delivery->copyCount == 0) continue;
        const Blowfish& cipher = delivery->peer.Cipher();
        delivery->sealed[0] = Filled(delivery->message, delivery->copies[0].route, &delivery->tagged);
        for (size_t i = 1; delivery->tagged && i < delivery->copyCount; ++i)
            delivery->sealed[i] = Filled(delivery->message, delivery->copies[i].route);
        for (size_t i = 0; i < (delivery->tagged ? delivery->copyCount : 1); ++i) {
            texts.at(count) = delivery->sealed[i];
            ciphers[count++] = &cipher;
        }
    }
    Blowfish::EncryptEach(std::span(ciphers).first(count), std::span(texts).first(count));
}

void SBC::Send(std::span<const std::optional<Delivery>> deliveries) const {
    // The datagrams leave in the order planned, each as it would alone, those of one socket in one call.
    std::array<RelayHeader::Encoded, Batch::kHeld * Delivery::kMaxCopies> headers;
    std::array<OutgoingDatagram, Batch::kHeld * Delivery::kMaxCopies> datagrams;
    size_t count = 0;
    UdpSockTimer* socket = nullptr;
    const auto sendHeld = [&] {
        if (count > 0) socket->SendEach(std::span(datagrams).first(count));
        count = 0;
    };
    for (const std::optional<Delivery>& delivery : deliveries) {
        if (&delivery->socket != socket) {
            sendHeld();
            socket = &delivery->socket;
        }
        const std::span<const Delivery::Copy> copies = delivery->Copies();
        for (size_t i = 0; i < copies.size(); ++i) {
            const Delivery::Copy& copy = copies[i];
            if (copy.firstHop)
                Log(LogModule::Sbc, "SBC relay header: [%s] to [%s]", m_Reflector.ToString(),
                    copy.destination.ToString());
            if (IsLogging(LogModule::MessageDump)) {
                Log(LogModule::MessageDump, "SBC Sending To: [%s]\n%s\n\n", copy.destination.ToString(),
                    MaskSecrets(ApplyRouteTag(delivery->message, copy.route)));
            }
            OutgoingDatagram& datagram = datagrams[count];
            datagram = {{}, delivery->Sealed(i), copy.firstHop.value_or(copy.destination)};
            if (copy.firstHop) {
                headers[count] = RelayHeader{m_Reflector, copy.destination}.Encode(m_RelayCipher);
                datagram.header = headers[count];
            }
            ++count;
            // With the socket's log on, each leaves as it is logged, so that the log reads as lone sends write it.
            if (IsLogging(LogModule::Udp)) sendHeld();
        }
    }
    sendHeld();
}

void SBC::RejectLocally(const std::string& message, UdpSockTimer& socket) const {
    if (message.starts_with(kOk)) return;
    std::unique_lock lock(m_Mutex);
    const RejectionBuilder build = m_BuildRejection;
    const std::optional<Blowfish> cipher = m_OwnCipher;
    lock.unlock();

    // It arrives like a peer's answer, and ends the request at once instead of after its time-out.
    const std::string response = build && cipher ? build(message) : "";
    Endpoint self = Endpoint::From(socket.LocalAddress(), socket.LocalPort());
    if (self.address == kAnyAddress) self.address = kLoopbackAddress;
    if (!response.empty()) socket.SendToAddress(self, Sealed(response, *cipher));
}

std::optional<std::string> SBC::DecodeMessage(ByteView datagram, Endpoint source) {
    Log(LogModule::Sbc, "SBC::DecodeMessage length = %d", datagram.size());
    const std::lock_guard lock(m_Mutex);
    if (!m_OwnCipher || datagram.empty() || datagram.size() % Blowfish::kBlockSize != 0) return std::nullopt;
    // Deciphered in its one copy.
    std::string text(AsText(datagram));
    SbcDecode(*m_OwnCipher, {reinterpret_cast<uint8_t*>(text.data()), text.size()});
    text.resize(std::min(text.find('\0'), text.size()));
    TrimRight(text, " ");

    if (source.address != m_Reflector.address && source.address != m_RelayServer.address) LearnAddress(text, source);

    // Every message has such a Via line, and what was enciphered under another key has none.
    const bool isSip = Contains(text, "SIP/2.0/UDP");
    if (IsLogging(LogModule::Sbc)) {
        Log(LogModule::Sbc, "SBC %s From len=%d: [%s]\n%s\n\n", isSip ? "Received" : "DROPPING DATA", datagram.size(),
            source.ToString(), MaskSecrets(text));
    }
    return isSip ? std::optional(std::move(text)) : std::nullopt;
}

void SBC::LearnAddress(std::string_view message, Endpoint source) {
    const auto [to, from, p2p] = HeadersOf(message, std::array{kTo, kFrom, kP2p});
    Record* const peer = Find(BuddyOf(UserIn(to), UserIn(from)));
    if (!peer) return;
    const Route route = TaggedRoute(p2p);
    if (peer->visibility == Route::Private ||
        (peer->visibility == Route::Public && route == Route::Public && !m_RelayOverride))
        peer->network.Learn(route, source);
}

std::string_view SBC::BuddyOf(std::string_view to, std::string_view from) const {
    return to != m_Identity ? to : from;
}

}  // namespace ilumerio
