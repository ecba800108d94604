#pragma once

#include <functional>
#include <memory>
#include <stop_token>
#include <string>

class QNetworkAccessManager;
class QNetworkRequest;
class QObject;
class QUrl;

namespace ilumerio {

/// How the client asks the web: under its own name, trusting the service's certificate beside the system's roots, and
/// through the system's proxies. Both the roots and the proxies can take long to learn: the roots are read from disk,
/// and the proxies may need a script fetched from a server of the network's own. Both are learnt on threads of their
/// own, the proxies once for each server until the network's set-up may have changed, so that a thread that must not
/// wait need not. Any thread may call.
class WebAccess {
public:
    /// PEM, or empty. The roots are read from `ReadRoots` or the first request on, whichever comes first.
    explicit WebAccess(const std::string& trustedCertificate);
    ~WebAccess();

    /// Begins to read the roots, unless that has begun: a whole processor's tenth of a second or more, which the start
    /// of the windows need not share.
    void ReadRoots() const;

    /// Waits for the roots, if they are still being read.
    QNetworkRequest Request(const QUrl& url) const;

    /// Has `network` take its proxies from what was learnt here: those of a server not yet learnt are then looked up
    /// at once on a thread that may wait, and taken as none on one that must not.
    void Route(QNetworkAccessManager& network) const;

    /// Whether `Request` would give its request for `url` at once and a routed manager would know its proxies. If
    /// not, the proxies are looked up and `then` runs on `context`'s thread, which is the caller's, once that is
    /// so, unless `context` goes or `Forget(context)` comes first. Proxies that take too long to learn are taken as
    /// none, as the system's own tools take a proxy that cannot be found, until the lookup ends.
    bool WhenReady(QObject& context, const QUrl& url, std::function<void()> then) const;
    void Forget(const QObject& context) const;

    /// `WhenReady` for a thread that may wait: false only once `stop` is asked for.
    bool AwaitReady(const QUrl& url, const std::stop_token& stop) const;
    /// The same for a manager that uses no proxy, which waits for the roots alone.
    bool AwaitTrusted(const std::stop_token& stop) const;

    /// The network's set-up may have changed: proxies are looked up again as they are next needed, but for those whose
    /// lookup is still under way.
    void Renew() const;

    /// Whether a proxy lookup of any `WebAccess` is still under way in this process.
    static bool LookingUp();

private:
    struct State;
    class LearntProxies;
    std::shared_ptr<State> m_State;  ///< Shared with a proxy lookup, which may outlive this.
};

}  // namespace ilumerio
