#pragma once

#include <memory>
#include <string>

class QNetworkRequest;
class QUrl;

namespace ilumerio {

/// How the client asks the web: under its own name, and trusting the service's certificate beside the system's roots.
/// Any thread may call.
class WebAccess {
public:
    /// PEM, or empty. The system's roots are read on another thread, since that takes long.
    explicit WebAccess(const std::string& trustedCertificate);
    ~WebAccess();

    QNetworkRequest Request(const QUrl& url) const;

private:
    struct Trust;
    std::unique_ptr<Trust> m_Trust;
};

}  // namespace ilumerio
