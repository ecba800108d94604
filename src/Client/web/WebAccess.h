#pragma once

#include <functional>
#include <memory>
#include <string>

class QNetworkRequest;
class QObject;
class QUrl;

namespace ilumerio {

/// How the client asks the web: under its own name, and trusting the service's certificate beside the system's roots.
/// Any thread may call.
class WebAccess {
public:
    /// PEM, or empty. The system's roots are read on another thread, since that takes long.
    explicit WebAccess(const std::string& trustedCertificate);
    ~WebAccess();

    /// Waits for the roots, if they are still being read.
    QNetworkRequest Request(const QUrl& url) const;

    /// Whether `Request` would give its request at once. If not, `then` runs on `context`'s thread once it would,
    /// unless `context` goes or `Forget(context)` comes first; a thread that must not wait asks this before its first
    /// request.
    bool WhenTrusted(QObject& context, std::function<void()> then) const;
    void Forget(const QObject& context) const;

private:
    struct Trust;
    std::unique_ptr<Trust> m_Trust;
};

}  // namespace ilumerio
