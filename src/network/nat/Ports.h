#pragma once

#include <string>
#include <vector>

#include "network/nat/ReflectorClient.h"

namespace ilumerio {

/// An even port from `low` to `high`, which are even.
int RandomEvenPort(int low, int high);

/// Binds the first free one of 100 ports, `step` apart from `first.port` on; when all are taken, any port.
UdpSocket BindFreePort(Endpoint first, int step);

/// Binds UDP ports for signalling and media, and keeps them reserved until it is destroyed. For one thread at a time.
class Ports {
public:
    static constexpr int kLowest = 15000;
    static constexpr int kHighest = 24000;

    explicit Ports(Reflector reflector = {}) : m_Reflector(std::move(reflector)) {}

    /// Binds a random even port and returns it, or -1. With `discover` it also asks the reflector for the port's
    /// public address, which takes 4 s when no answer comes. Having none is no failure.
    int Get(const std::string& localAddress, bool discover);

    /// A discovering `Get` in two steps, for a thread that waits for many reflector answers at once: `Bind` binds a
    /// random even port and returns it, or -1, and `Discovered` keeps what the reflector said of `LatestSocket`.
    int Bind(const std::string& localAddress);
    void Discovered(PublicMapping mapping);
    /// Of the latest allocation; a closed socket when there is none.
    const UdpSocket& LatestSocket() const;

    /// Binds two unrelated even ports, or one when `portB` is null.
    bool Get(const std::string& localAddress, int* portA, int* portB);

    /// Reserves the given ports again: both or none. `portB` may be -1.
    bool Rebind(const std::string& localAddress, int portA, int portB);

    /// Hands over the (first) socket of the latest allocation; none when that is gone.
    UdpSocket ReleaseSocket();
    void CloseAll() { m_Pairs.clear(); }

    // Of the latest discovery: "0.0.0.0" and 65535 when it had no answer.
    const PublicMapping& Mapping() const { return m_Mapping; }
    const std::string& PublicAddress() const { return m_Mapping.address; }
    uint16_t PublicPort() const { return m_Mapping.port; }
    int NatType() const { return m_Mapping.natType; }

private:
    struct PortSocketPair {
        UdpSocket first;
        UdpSocket second;
    };

    Reflector m_Reflector;
    std::vector<PortSocketPair> m_Pairs;
    std::string m_BoundAddress;  ///< Of the latest `Bind`, for its log line.
    PublicMapping m_Mapping;
};

}  // namespace ilumerio
