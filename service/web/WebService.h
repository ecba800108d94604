#pragma once

#include <memory>
#include <string>

#include "service/AddressPolicy.h"
#include "service/ServiceOptions.h"

namespace ilumerio::service {

/// Accounts, contacts, stored messages and lists over HTTPS, and videos and public files over plain HTTP.
/// It serves on threads of its own from construction to destruction.
class WebService {
public:
    /// Throws `std::runtime_error` when a port or a file cannot be opened.
    WebService(const AddressPolicy& policy, const ServiceOptions& options);
    ~WebService();

    /// PEM.
    const std::string& Certificate() const { return m_Certificate; }

private:
    struct Servers;

    std::string m_Certificate;
    std::unique_ptr<Servers> m_Servers;
};

}  // namespace ilumerio::service
