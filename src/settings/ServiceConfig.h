#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ilumerio {

/// "service.cfg": everything that belongs to one deployment of the service. No host or key is compiled in.
struct ServiceConfig {
    static constexpr char kFileName[] = "service.cfg";
    static constexpr size_t kKeyLength = 16;

    std::string url;  ///< Of the web service.
    std::string sipDomain;
    std::string relayKey;            ///< For relay headers, the reflector and the log.
    std::string mediaKey;            ///< For RTP headers.
    std::string trustedCertificate;  ///< PEM, optional: trusted beside the system's roots.
    std::string upgradeKey;          ///< PEM, optional: the public key that upgrades are signed with.

    /// Empty when the text is malformed or lacks a required value.
    static std::optional<ServiceConfig> Parse(std::string_view xml);

    /// Reads the file in the user's folder or, when there is none, the one in the install folder.
    static std::optional<ServiceConfig> Load();

    std::string ToXml() const;

    bool operator==(const ServiceConfig&) const = default;
};

}  // namespace ilumerio
