#include "Client/web/WebAccess.h"

#include <QNetworkRequest>
#include <QSslConfiguration>
#include <future>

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
    const std::shared_future<QSslConfiguration> tls;
};

WebAccess::WebAccess(const std::string& trustedCertificate)
    : m_Trust(std::make_unique<Trust>(Trust{std::async(std::launch::async, Trusting, trustedCertificate)})) {}

WebAccess::~WebAccess() = default;

QNetworkRequest WebAccess::Request(const QUrl& url) const {
    QNetworkRequest request(url);
    request.setSslConfiguration(m_Trust->tls.get());
    request.setHeader(QNetworkRequest::UserAgentHeader, kApplicationName);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setTransferTimeout(kSilenceLimitMilliseconds);
    return request;
}

}  // namespace ilumerio
