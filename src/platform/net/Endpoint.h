#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

/// IPv4 addresses are numbers in host order: 10.0.0.1 is 0x0A000001.
namespace ilumerio {

inline constexpr uint32_t kAnyAddress = 0;
inline constexpr uint32_t kLoopbackAddress = 0x7F000001;
inline constexpr uint32_t kBroadcastAddress = 0xFFFFFFFF;

/// Empty unless the text is four decimal numbers up to 255, separated by dots.
std::optional<uint32_t> ParseIPv4(std::string_view text);
std::string FormatIPv4(uint32_t address);

/// A dotted address as it stands, else the first one that the system's lookup finds. May block for seconds.
std::optional<uint32_t> ResolveHost(const std::string& host);

constexpr bool IsLoopback(uint32_t address) {
    return address >> 24 == kLoopbackAddress >> 24;
}

/// False for what names no single other machine: 0.x, loopback, multicast, reserved and broadcast addresses.
constexpr bool IsUnicast(uint32_t address) {
    constexpr uint32_t kFirstMulticast = 0xE0000000;
    return address >> 24 != 0 && !IsLoopback(address) && address < kFirstMulticast;
}

/// Aligned to its size, so that `std::atomic<Endpoint>` is a plain load or store.
struct alignas(8) Endpoint {
    uint32_t address = kAnyAddress;
    uint16_t port = 0;

    /// An empty text is the "any" address. Empty for any other text that is no address, or a port outside 0..65535.
    static std::optional<Endpoint> Parse(std::string_view address, int port);

    /// Like `Parse`, with the null endpoint for a failure. Nothing is ever sent to that.
    static Endpoint From(std::string_view address, int port) { return Parse(address, port).value_or(Endpoint{}); }

    /// Whether it can be a destination.
    bool IsSet() const { return address != kAnyAddress && port != 0; }

    std::string AddressText() const { return FormatIPv4(address); }

    /// "10.0.0.1:5060"
    std::string ToString() const;

    auto operator<=>(const Endpoint&) const = default;
};

}  // namespace ilumerio
