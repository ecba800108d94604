#pragma once

#include <functional>
#include <memory>
#include <string>

namespace ilumerio {

/// Accounts, contacts, stored messages and lists over HTTPS, and videos and public files over plain HTTP.
/// It serves on threads of its own from construction to destruction.
class WebService {
public:
    struct Options {
        std::string folder;  ///< Ends in "/".
        std::string address;
        int port = 0;
        int mediaPort = 0;
        int tunnelPort = 0;

        /// Whether a caller's dotted address is served.
        std::function<bool(const std::string&)> admits;
    };

    /// Throws `std::runtime_error` when a port or a file cannot be opened.
    explicit WebService(Options options);
    ~WebService();

    const std::string& Url() const { return m_Url; }
    const std::string& Certificate() const { return m_Certificate; }

private:
    struct Servers;

    std::string m_Url;
    std::string m_Certificate;
    std::unique_ptr<Servers> m_Servers;
};

}  // namespace ilumerio
