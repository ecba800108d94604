#pragma once

#include <string>

namespace ilumerio {

/// How a client connection is secured.
struct TlsOptions {
    /// "TLSV1", "SSLV3" or "SSLV23", all of which negotiate TLS 1.2 or later. Empty for a plain connection.
    std::string method;

    /// The host name or address that the server's certificate must carry. Empty means the host connected to.
    std::string serverName;

    /// PEM, optional: trusted beside the system's roots.
    std::string trustedCertificate;

    bool IsEnabled() const { return !method.empty(); }
};

}  // namespace ilumerio
