#include "Client/web/WebAccess.h"

#include <QNetworkRequest>
#include <QSslConfiguration>
#include <condition_variable>
#include <future>
#include <mutex>
#include <optional>

#include "Client/web/TrustNotice.h"
#include "platform/system/Folders.h"

namespace ilumerio {
namespace {

constexpr int kSilenceLimitMilliseconds = 30'000;

QSslConfiguration Trusting(const std::string& certificate) {
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    if (!certificate.empty()) {
        tls.setCaCertificates(QSslCertificate::fromData(QByteArray::fromStdString(certificate)) +
                              QSslConfiguration::systemCaCertificates());
    }
    return tls;
}

}  // namespace

struct WebAccess::Trust {
    std::mutex lock;
    std::condition_variable read;
    std::optional<QSslConfiguration> tls;  ///< Once the roots are read.
    TrustNotice notice;                    ///< Connected to those that wait, each told once.
    std::future<void> reader;              ///< Last, so that it is joined before the rest goes.
};

WebAccess::WebAccess(const std::string& trustedCertificate) : m_Trust(std::make_unique<Trust>()) {
    m_Trust->reader = std::async(std::launch::async, [trust = m_Trust.get(), trustedCertificate] {
        QSslConfiguration tls = Trusting(trustedCertificate);
        const std::scoped_lock hold(trust->lock);
        trust->tls = std::move(tls);
        trust->read.notify_all();
        // Under the lock, so that one who asks is either connected by now or finds the roots read.
        Q_EMIT trust->notice.Read();
    });
}

WebAccess::~WebAccess() = default;

QNetworkRequest WebAccess::Request(const QUrl& url) const {
    QNetworkRequest request(url);
    {
        std::unique_lock hold(m_Trust->lock);
        m_Trust->read.wait(hold, [this] { return m_Trust->tls.has_value(); });
        request.setSslConfiguration(*m_Trust->tls);
    }
    request.setHeader(QNetworkRequest::UserAgentHeader, kApplicationName);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setTransferTimeout(kSilenceLimitMilliseconds);
    return request;
}

bool WebAccess::WhenTrusted(QObject& context, std::function<void()> then) const {
    const std::scoped_lock hold(m_Trust->lock);
    if (m_Trust->tls) return true;
    QObject::connect(&m_Trust->notice, &TrustNotice::Read, &context, std::move(then),
                     static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    return false;
}

void WebAccess::Forget(const QObject& context) const {
    QObject::disconnect(&m_Trust->notice, nullptr, &context, nullptr);
}

}  // namespace ilumerio
