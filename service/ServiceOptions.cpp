#include "service/ServiceOptions.h"

#include <cerrno>
#include <charconv>
#include <system_error>

#include "network/adapters/NetworkMonitor.h"
#include "platform/net/Endpoint.h"

namespace ilumerio::service {
namespace {

uint16_t ParsePort(const std::string& text) {
    uint16_t port = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    if (error != std::errc{} || end != text.data() + text.size() || port == 0)
        throw StartError("\"" + text + "\" is not a port from 1 to 65535.");
    return port;
}

uint32_t ParseAddress(const std::string& text) {
    const auto address = ParseIPv4(text);
    if (!address || !IsUnicast(*address))
        throw StartError("--listen needs the IPv4 address that clients reach this machine by, not \"" + text + "\".");
    return *address;
}

/// The one that a client on this machine chooses too. Clients do not work over loopback.
uint32_t MainAddress() {
    std::string address, mac;
    if (!NetworkMonitor().SelectAdapter(address, mac))
        throw StartError("This machine has no network address. Connect it to a network and try again.");
    return ParseAddress(address);
}

}  // namespace

const char ServiceOptions::kUsage[] = R"(Usage: ilumerio-service --data DIR [OPTION]...

  --data DIR          where the service keeps its files, and writes service.cfg for the clients
  --listen ADDRESS    serve other machines too, on this IPv4 address; anyone who reaches it can use the tunnel
  --tunnel-port PORT  TCP port of the tunnel server (4001)
  --web-port PORT     TCP port of the web service (8443)
  --media-port PORT   TCP port from which videos and public files are served without TLS (8444)
  --sip-domain NAME   the domain of the users' addresses

The reflector and relay use UDP port 4000, and the tunnel's channels UDP ports 26000 to 32200.
)";

StartError StartError::FromErrno(const std::string& what) {
    const std::string reason = std::generic_category().message(errno);
    return StartError("Cannot " + what + ": " + reason + ".");
}

ServiceOptions ServiceOptions::Parse(std::span<const char* const> arguments) {
    ServiceOptions options;
    for (; !arguments.empty(); arguments = arguments.subspan(2)) {
        const std::string name = arguments[0];
        const auto value = [&] {
            if (arguments.size() < 2 || !*arguments[1]) throw StartError(name + " needs a value.");
            return std::string(arguments[1]);
        };
        if (name == "--data") {
            options.dataFolder = value() + (value().ends_with('/') ? "" : "/");
        } else if (name == "--listen") {
            options.address = ParseAddress(value());
            options.thisMachineOnly = false;
        } else if (name == "--tunnel-port") {
            options.tunnelPort = ParsePort(value());
        } else if (name == "--web-port") {
            options.webPort = ParsePort(value());
        } else if (name == "--media-port") {
            options.mediaPort = ParsePort(value());
        } else if (name == "--sip-domain") {
            options.sipDomain = value();
        } else {
            throw StartError("There is no option " + name + ". See --help.");
        }
    }
    if (options.dataFolder.empty()) throw StartError("Say where to keep the service's files: --data DIR. See --help.");
    if (options.thisMachineOnly) options.address = MainAddress();
    return options;
}

}  // namespace ilumerio::service
