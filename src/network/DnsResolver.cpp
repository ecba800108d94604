#include "network/DnsResolver.h"

#include <arpa/inet.h>
#include <udns.h>

#include <cstdlib>
#include <mutex>

#include "platform/net/Endpoint.h"
#include "platform/system/Handle.h"
#include "xUtil/text/Text.h"

namespace ilumerio {
namespace {

using Context = Handle<dns_ctx, dns_free>;

/// Set up from the system's configuration as it is now. Null on failure.
Context OpenContext() {
    // A new context is a copy of the library's global one.
    static std::mutex mutex;
    const std::lock_guard lock(mutex);
    if (dns_init(nullptr, 0) < 0) return nullptr;
    Context context(dns_new(nullptr));
    return context && dns_open(context.get()) >= 0 ? std::move(context) : nullptr;
}

/// Null without an answer.
template <typename Record, typename... Parameters, typename... Arguments>
Handle<Record, std::free> Query(Record* (*resolve)(dns_ctx*, Parameters...), Arguments... arguments) {
    const Context context = OpenContext();
    return Handle<Record, std::free>(context ? resolve(context.get(), arguments...) : nullptr);
}

}  // namespace

bool DnsResolver::Resolve(const std::string& name, std::string& address) {
    address.clear();
    return ResolveByDns(name, address) || ResolveByHostName(name, address);
}

bool DnsResolver::ResolveByDns(const std::string& name, std::string& address) {
    if (IsDottedDecimal(name)) {
        address = name;
        return true;
    }
    const bool hasNaptr = ResolveNaptr(name, address);
    const bool hasSrv = ResolveSrv(hasNaptr ? address : name, address, !hasNaptr);
    return ((hasNaptr || hasSrv) && ResolveA(address, address)) || ResolveA(name, address);
}

bool DnsResolver::ResolveByHostName(const std::string& name, std::string& address) {
    const auto found = ResolveHost(name);
    if (found) address = FormatIPv4(*found);
    return found.has_value();
}

bool DnsResolver::ResolveNaptr(const std::string& name, std::string& replacement) {
    const auto answer = Query(dns_resolve_naptr, name.c_str(), 0);
    if (!answer || answer->dnsnaptr_nrr == 0) return false;
    replacement = answer->dnsnaptr_naptr[0].replacement;
    return true;
}

bool DnsResolver::ResolveSrv(const std::string& name, std::string& target, bool withSipPrefix) {
    const std::string question = withSipPrefix ? "_sip._udp." + name : name;
    const auto answer = Query(dns_resolve_srv, question.c_str(), nullptr, nullptr, 0);
    if (!answer || answer->dnssrv_nrr == 0) return false;
    target = answer->dnssrv_srv[0].name;
    return true;
}

bool DnsResolver::ResolveA(const std::string& name, std::string& address) {
    const auto answer = Query(dns_resolve_a4, name.c_str(), 0);
    if (!answer || answer->dnsa4_nrr == 0) return false;
    address = FormatIPv4(ntohl(answer->dnsa4_addr[0].s_addr));
    return true;
}

}  // namespace ilumerio
