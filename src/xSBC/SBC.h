#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "xSBC/SbcPeer.h"
#include "xUtil/Bytes.h"
#include "xUtil/crypto/Blowfish.h"

namespace ilumerio {

class UdpSockTimer;

struct SbcParams {
    std::string reflectorAddress;    ///< Named in every relay header, and the target of keep-alives.
    std::string relayServerAddress;  ///< Where relayed messages go, on port 4000.
    PeerNetwork own;
    std::string relayKey;
};

/// Carries SIP messages straight between peers, enciphered, by the private, the public or the relay route, and keeps
/// the table of what is known about each peer. Any thread may call; its one lock is taken before the transport's.
class SBC {
public:
    /// Turns the text of a message into that of its empty 410 response; an empty result sends nothing.
    using RejectionBuilder = std::function<std::string(const std::string& message)>;

    /// The longest message that fits through the tunnel with its filling and a relay header. Longer ones are rejected.
    static constexpr size_t kMaxMessage = 8064;

    explicit SBC(SbcParams params, bool relayAllowed = true);
    ~SBC();

    /// The first 16 hex digits of the MD5 of `material`, or of "0" when that is empty.
    static std::string DeriveKey(std::string_view material);

    // Ourselves.

    void SetParams(std::string_view keyMaterial, std::string identity, bool desktop);

    /// From now on everything but the private route goes to this endpoint (the tunnel's), behind a relay header.
    void SetRelay(std::string_view host, int port);
    void SetRejectionBuilder(RejectionBuilder builder);
    void SetInstance(std::string instance);
    void SetServiceId(std::string serviceId);

    const PeerNetwork& Own() const { return m_Params.own; }
    const SbcParams& Params() const { return m_Params; }
    std::string Encryption() const;  ///< The own key.
    std::string Identity() const;
    std::string Instance() const;
    std::string ServiceId() const;
    bool IsDesktop() const;

    // The peers. A notice from our own identity removes that record, and one from an unknown buddy does nothing.

    /// Does nothing for a buddy that is empty or known.
    void AddPeer(const std::string& buddy, std::string_view keyMaterial, const PeerNetwork& network);

    /// Starts making the ciphers of those peers that have none yet, in this order and several side by side on other
    /// threads, so that first messages to many new peers, sent in that order, wait for none or little.
    void MakeCiphers(std::span<const std::string> buddies);

    /// For a "Buddy" or an "Accept": takes the notice's route and key, unless a better route is known.
    void UpdatePeer(const PeerNotice& notice, bool accept);

    /// For an "Active": takes all that the notice says, even a worse route.
    void UpdatePeerRelay(const PeerNotice& notice);

    /// For an "Active" marked for reconfirmation. True when `notice.via` was better than the known route, and took
    /// over.
    bool CorrelatePeer(const PeerNotice& notice);

    /// Only where the private address or port is still unknown.
    void SetPeerPrivateAddress(const std::string& buddy, const std::string& address, int port);

    /// Forgets everything but the key.
    void ResetPeer(const std::string& buddy);
    void RemovePeer(const std::string& buddy);
    void RemoveAllPeers();

    bool HasPeer(const std::string& buddy) const;
    bool IsPeerDirect(const std::string& buddy) const;
    std::optional<SbcPeer> FindPeer(const std::string& buddy) const;
    std::optional<PeerRoute> GetNatDetermination(const std::string& buddy) const;

    // The datagrams.

    /// Sends to the buddy that the message names, with the route in place of "via=##". What cannot be delivered comes
    /// back to `socket` as a 410. The text CR LF is a keep-alive for the reflector.
    void SendMessage(bool noRelayProbe, const std::string& message, UdpSockTimer* socket);

    /// While one is open, the messages that its thread sends through this SBC are held a few at a time and then go in
    /// their order, their sealing side by side. For many messages sent in a row, such as a list's announcements. A
    /// held message is planned when it goes, against the table as it is then, and its socket must outlive the batch.
    class Batch;

    /// The SIP message in a peer's datagram; empty when it holds none.
    std::optional<std::string> DecodeMessage(ByteView datagram, Endpoint source);

private:
    struct Record;
    struct Delivery;

    // These expect the lock to be held.
    Record* Find(std::string_view buddy) const;
    Record* FindSender(const PeerNotice& notice);
    void Remove(const std::string& buddy);
    void TakeRoute(SbcPeer& peer, const PeerNotice& notice) const;
    void LearnAddress(std::string_view message, Endpoint source);
    std::string_view BuddyOf(std::string_view to, std::string_view from) const;
    /// Makes the delivery of the message; false when it cannot be delivered.
    bool Plan(std::optional<Delivery>& delivery, bool noRelayProbe, const std::string& message, UdpSockTimer& socket);
    // These add the copies that a delivery sends.
    void Probe(Delivery& delivery, bool noRelayProbe) const;
    void PlanByRoute(Delivery& delivery, Route route) const;
    void PlanDirect(Delivery& delivery, Route route) const;
    void PlanRelayed(Delivery& delivery) const;
    /// Seals the copies of a few deliveries, all together.
    static void Seal(std::span<std::optional<Delivery>> deliveries);
    /// Sends the sealed copies of those deliveries.
    void Send(std::span<const std::optional<Delivery>> deliveries) const;

    void RejectLocally(const std::string& message, UdpSockTimer& socket) const;
    /// A message as `SendMessage` takes it.
    struct Outgoing {
        bool noRelayProbe;
        const std::string* message;
        UdpSockTimer* socket;
    };
    /// Takes the lock.
    void DeliverEach(std::span<const Outgoing> messages);

    const SbcParams m_Params;
    const bool m_RelayAllowed;
    const Endpoint m_Reflector;
    const Endpoint m_RelayServer;
    const Blowfish m_RelayCipher;

    mutable std::mutex m_Mutex;
    std::map<std::string, std::unique_ptr<Record>, std::less<>> m_Peers;
    /// The ciphers made together, each kept until its threads are done and the next are made, or until a peer
    /// leaves: the last peer to take its cipher would otherwise join those threads, waiting for one that holds a few
    /// it no longer needs while it waits for a processor.
    std::vector<std::shared_ptr<Blowfish::Schedules>> m_Schedules;
    std::optional<Endpoint> m_RelayOverride;
    std::string m_Encryption;
    std::optional<Blowfish> m_OwnCipher;
    std::string m_Identity;
    std::string m_Instance;
    std::string m_ServiceId;
    bool m_Desktop = false;
    RejectionBuilder m_BuildRejection;
};

class SBC::Batch {
public:
    /// Sends what an outer batch of this thread holds, which would otherwise leave after what this one holds.
    explicit Batch(SBC& sbc);
    /// Sends what is still held; a failure to is logged, not thrown.
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

private:
    friend class SBC;
    /// As many as Blowfish enciphers side by side.
    static constexpr size_t kHeld = 4;

    void Hold(bool noRelayProbe, const std::string& message, UdpSockTimer& socket);
    void Flush();

    SBC& m_Sbc;
    Batch* const m_Outer;
    std::array<std::string, kHeld> m_Texts;
    std::array<Outgoing, kHeld> m_Held{};
    size_t m_HeldCount = 0;
};

}  // namespace ilumerio
