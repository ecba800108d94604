#pragma once

#include <string>

namespace ilumerio {

/// Finds the address of a SIP server. Every call blocks while its queries run, and any thread may call.
/// Of several records the first counts, whatever its priority, weight or port.
/// The steps write their output only when they find something.
class DnsResolver {
public:
    /// By DNS, else by the system's lookup. On failure `address` is empty, or the last name found on the way.
    static bool Resolve(const std::string& name, std::string& address);

    /// NAPTR, SRV and A in turn, falling back to the A record of `name`. A dotted address stands for itself.
    static bool ResolveByDns(const std::string& name, std::string& address);
    static bool ResolveByHostName(const std::string& name, std::string& address);

    static bool ResolveNaptr(const std::string& name, std::string& replacement);
    static bool ResolveSrv(const std::string& name, std::string& target, bool withSipPrefix);
    static bool ResolveA(const std::string& name, std::string& address);
};

}  // namespace ilumerio
