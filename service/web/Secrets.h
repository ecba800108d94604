#pragma once

#include <string>
#include <string_view>

/// The web service's cryptography. Failures throw `std::runtime_error`.
namespace ilumerio::service::web {

/// scrypt with a fresh salt; takes some tens of milliseconds.
std::string HashPassword(std::string_view password);

/// As slow for an empty `stored` as for a real one, so that time does not tell whether an account exists.
bool IsPassword(std::string_view password, std::string_view stored);

/// SHA-256 in hex: what is kept of a session's token.
std::string HashToken(std::string_view token);

/// AES-256-GCM, in base64, under a key that is kept in an owner-only file and made when that is missing.
class SecretBox {
public:
    explicit SecretBox(const std::string& keyPath);

    std::string Seal(std::string_view plain) const;
    std::string Open(std::string_view sealed) const;

private:
    std::string m_Key;
};

/// The PEM of the self-signed certificate in `certificatePath`. It is made, along with its key, when there is none
/// that names `address`.
std::string LoadOrCreateCertificate(const std::string& certificatePath, const std::string& keyPath,
                                    const std::string& address);

}  // namespace ilumerio::service::web
