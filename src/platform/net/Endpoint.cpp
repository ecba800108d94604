/*
 * Converts IPv4 addresses and endpoints to and from text, and looks up host names. Dotted text
 * goes through one strict parser, whether it comes as a host or as an endpoint's address. A failed
 * parse or lookup yields an empty optional.
 */
#include "platform/net/Endpoint.h"

#include <netdb.h>

#include <charconv>
#include <limits>

#include "platform/net/SocketAddress.h"
#include "platform/system/Handle.h"

namespace ilumerio {

std::optional<uint32_t> ParseIPv4(std::string_view text) {
    const char* next = text.data();
    const char* const end = next + text.size();
    uint32_t address = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0 && (next == end || *next++ != '.')) return std::nullopt;
        uint8_t octet = 0;
        const auto [after, error] = std::from_chars(next, end, octet);
        // `from_chars` into a `uint8_t` refuses 256, a sign, a space and an empty part; leading
        // zeros stay decimal.
        if (error != std::errc{}) return std::nullopt;
        address = address << 8 | octet;
        next = after;
    }
    return next == end ? std::optional(address) : std::nullopt;
}

std::string FormatIPv4(uint32_t address) {
    std::string text = std::to_string(address >> 24);
    for (const int shift : {16, 8, 0})
        text.append(1, '.').append(std::to_string(address >> shift & 0xFF));
    return text;
}

std::optional<uint32_t> ResolveHost(const std::string& host) {
    if (host.find_first_not_of("0123456789.") == std::string::npos) return ParseIPv4(host);
    const addrinfo hints{.ai_family = AF_INET, .ai_socktype = SOCK_STREAM};
    addrinfo* first = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &first) != 0) return std::nullopt;
    const Handle<addrinfo, freeaddrinfo> results(first);
    return SocketAddress(*first->ai_addr).ToEndpoint().address;
}

std::optional<Endpoint> Endpoint::Parse(std::string_view address, int port) {
    const auto number = address.empty() ? kAnyAddress : ParseIPv4(address);
    // Checked as an `int`, before the cast could turn 65536 into port 0.
    if (!number || port < 0 || port > std::numeric_limits<uint16_t>::max()) return std::nullopt;
    return Endpoint{*number, static_cast<uint16_t>(port)};
}

std::string Endpoint::ToString() const {
    return AddressText() + ':' + std::to_string(port);
}

}  // namespace ilumerio
