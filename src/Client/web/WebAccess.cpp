#include "Client/web/WebAccess.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkRequest>
#include <QSet>
#include <QSslConfiguration>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "Client/web/WebNotice.h"
#include "platform/system/Folders.h"

namespace ilumerio {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSilenceLimitMilliseconds = 30'000;

/// How long a request waits for its proxies. A script that cannot be fetched by then is taken as none, as it would be
/// if its server could not be reached.
constexpr std::chrono::milliseconds kLookupPatience{5'000};

/// Threads of every `WebAccess` that may be inside the system's proxy lookup.
std::atomic<int> g_LookingUp{0};

/// The deployment's certificate and the system's roots, each once. The system's roots are read from every file that
/// holds them, and a system's folder commonly holds each root both in a file of its own and in the bundle of all:
/// every connection copies the whole list into a store of its own, twice over without this.
QSslConfiguration Trusting(const std::string& certificate) {
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    if (!certificate.empty()) {
        QList<QSslCertificate> roots = QSslCertificate::fromData(QByteArray::fromStdString(certificate));
        QSet<QSslCertificate> known(roots.begin(), roots.end());
        for (const QSslCertificate& root : QSslConfiguration::systemCaCertificates()) {
            if (!known.contains(root)) {
                known.insert(root);
                roots.append(root);
            }
        }
        tls.setCaCertificates(roots);
    }
    return tls;
}

QList<QNetworkProxy> Direct() {
    return {QNetworkProxy(QNetworkProxy::NoProxy)};
}

/// What a manager of no proxies of its own would use: the application's, which are the system's unless the client
/// sets others, and none for this computer itself.
QList<QNetworkProxy> SystemProxies(const QUrl& url) {
    QList<QNetworkProxy> proxies = QNetworkProxyFactory::proxyForQuery(QNetworkProxyQuery(url));
    return proxies.isEmpty() ? Direct() : proxies;
}

/// A script may route by server and port, and seldom by anything else of the address.
QString ServerOf(const QUrl& url) {
    return url.scheme() + "://" + url.host() + ":" + QString::number(url.port(url.scheme() == "https" ? 443 : 80));
}

bool OnTheApplicationThread() {
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

}  // namespace

struct WebAccess::State : std::enable_shared_from_this<State> {
    struct Route {
        std::optional<QList<QNetworkProxy>> proxies;  ///< Once looked up, or once the lookup took too long.
        Clock::time_point patience;                   ///< Until then, a request waits for the lookup.
        bool lookingUp = true;                        ///< Until the lookup ends, even after its patience.
    };

    std::mutex lock;
    std::condition_variable_any changed;
    std::optional<QSslConfiguration> tls;  ///< Once the roots are read.
    std::map<QString, Route> routes;       ///< By server.
    std::deque<QUrl> lookups;
    bool looking = false;  ///< A thread looks up `lookups`.
    WebNotice notice;      ///< Connected to those that wait, each told once.
    std::string certificate;
    std::future<void> reader;  ///< Valid once the roots are being read.

    /// Under `lock`, as every function here. Told under it, so that one who asks is either connected by now or finds
    /// what was learnt.
    void Tell() {
        changed.notify_all();
        Q_EMIT notice.Known();
    }

    /// The server's route, asked for if it is new.
    Route& RouteTo(const QUrl& url) {
        const auto [found, added] = routes.try_emplace(ServerOf(url));
        if (added) {
            found->second.patience = Clock::now() + kLookupPatience;
            lookups.push_back(url);
            if (!std::exchange(looking, true)) {
                ++g_LookingUp;
                std::thread([self = shared_from_this()]() mutable {
                    self->LookUp();
                    self.reset();  // Before the count: once it is zero, nothing of ours is left on this thread.
                    --g_LookingUp;
                }).detach();
            }
        }
        return found->second;
    }

    /// Proxies that are still not known once their patience is over are taken as none, until the lookup ends.
    bool Known(Route& route) {
        if (!route.proxies && Clock::now() >= route.patience) route.proxies = Direct();
        return route.proxies.has_value();
    }

    /// Begins to read the roots, unless that has begun.
    void Read() {
        if (reader.valid()) return;
        reader = std::async(std::launch::async, [this] {
            QSslConfiguration read = Trusting(certificate);
            const std::scoped_lock hold(lock);
            tls = std::move(read);
            Tell();
        });
    }

    bool Trusted() {
        Read();
        return tls.has_value();
    }

    /// Asks for the proxies at once, so that they are looked up while the roots are read.
    bool Ready(const QUrl& url) { return Known(RouteTo(url)) && Trusted(); }

    /// Until `ready` or `stop`, and at least until the patience of `url`'s lookup is over.
    template <typename Condition>
    bool Await(std::unique_lock<std::mutex>& hold, const QUrl& url, const std::stop_token& stop, Condition ready) {
        while (!ready()) {
            // Once the patience is over, the proxies are known, and only the roots can still be awaited: their reading
            // tells.
            const Clock::time_point patience = RouteTo(url).patience;
            const Clock::time_point until = Clock::now() < patience ? patience : Clock::now() + std::chrono::hours(1);
            changed.wait_until(hold, stop, until, ready);
            if (stop.stop_requested()) return false;
        }
        return true;
    }

    QList<QNetworkProxy> Proxies(const QUrl& url, bool mayWait) {
        std::unique_lock hold(lock);
        if (mayWait) Await(hold, url, {}, [&] { return Known(RouteTo(url)); });
        Route& route = RouteTo(url);
        return Known(route) ? *route.proxies : Direct();
    }

    /// One at a time, as the system takes them: a lookup that stalls would hold any other behind it anyway. Holds
    /// this state, and not the other way round, since a lookup that stalls for good may outlive its `WebAccess`.
    void LookUp();
};

/// A manager's proxies, from what its `WebAccess` has learnt.
class WebAccess::LearntProxies : public QNetworkProxyFactory {
public:
    explicit LearntProxies(std::shared_ptr<State> state) : m_State(std::move(state)) {}

    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override {
        return m_State->Proxies(query.url(), !OnTheApplicationThread());
    }

private:
    const std::shared_ptr<State> m_State;
};

void WebAccess::State::LookUp() {
    std::unique_lock hold(lock);
    while (!lookups.empty()) {
        const QUrl next = lookups.front();
        lookups.pop_front();
        hold.unlock();
        QList<QNetworkProxy> proxies = SystemProxies(next);
        hold.lock();
        Route& route = routes[ServerOf(next)];
        route.proxies = std::move(proxies);
        route.lookingUp = false;
        Tell();
    }
    looking = false;
}

WebAccess::WebAccess(const std::string& trustedCertificate) : m_State(std::make_shared<State>()) {
    m_State->certificate = trustedCertificate;
}

WebAccess::~WebAccess() {
    std::unique_lock hold(m_State->lock);
    if (!m_State->reader.valid()) return;
    hold.unlock();
    m_State->reader.wait();
}

void WebAccess::ReadRoots() const {
    const std::scoped_lock hold(m_State->lock);
    m_State->Read();
}

QNetworkRequest WebAccess::Request(const QUrl& url) const {
    QNetworkRequest request(url);
    {
        std::unique_lock hold(m_State->lock);
        m_State->changed.wait(hold, [this] { return m_State->Trusted(); });
        request.setSslConfiguration(*m_State->tls);
    }
    request.setHeader(QNetworkRequest::UserAgentHeader, kApplicationName);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setTransferTimeout(kSilenceLimitMilliseconds);
    return request;
}

void WebAccess::Route(QNetworkAccessManager& network) const {
    network.setProxyFactory(std::make_unique<LearntProxies>(m_State).release());
}

bool WebAccess::WhenReady(QObject& context, const QUrl& url, std::function<void()> then) const {
    const std::scoped_lock hold(m_State->lock);
    if (m_State->Ready(url)) return true;
    // Whatever was learnt tells every waiter, and each asks again.
    QObject::connect(
        &m_State->notice, &WebNotice::Known, &context,
        [this, &context, url, then = std::move(then)] {
            if (WhenReady(context, url, then)) then();
        },
        static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    // The end of the lookup tells, and so must the end of the wait for it.
    if (const State::Route& route = m_State->RouteTo(url); !route.proxies) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(route.patience - Clock::now());
        QTimer::singleShot(std::max(left, std::chrono::milliseconds(0)), &context, [state = m_State] {
            const std::scoped_lock told(state->lock);
            state->Tell();
        });
    }
    return false;
}

void WebAccess::Forget(const QObject& context) const {
    QObject::disconnect(&m_State->notice, nullptr, &context, nullptr);
}

bool WebAccess::AwaitReady(const QUrl& url, const std::stop_token& stop) const {
    std::unique_lock hold(m_State->lock);
    return m_State->Await(hold, url, stop, [&] { return m_State->Ready(url); });
}

bool WebAccess::AwaitTrusted(const std::stop_token& stop) const {
    std::unique_lock hold(m_State->lock);
    return m_State->changed.wait(hold, stop, [this] { return m_State->Trusted(); });
}

bool WebAccess::LookingUp() {
    return g_LookingUp > 0;
}

void WebAccess::Renew() const {
    const std::scoped_lock hold(m_State->lock);
    // A lookup still under way stays: one asked for now would only come after it, since the system takes them one at
    // a time, and a request would wait for it anew.
    std::erase_if(m_State->routes, [](const auto& route) { return !route.second.lookingUp; });
}

}  // namespace ilumerio
