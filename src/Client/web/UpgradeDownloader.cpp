#include "Client/web/UpgradeDownloader.h"

#include <QAuthenticator>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>

#include "Client/web/WebAccess.h"
#include "platform/system/Files.h"
#include "platform/system/Folders.h"
#include "xUtil/text/Identifiers.h"

namespace ilumerio {
namespace {

constexpr int kOk = 200;
constexpr int kPartialContent = 206;

bool CarriesTheFile(const QNetworkReply& reply) {
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return status == kOk || status == kPartialContent;
}

/// Not positive when the server names none.
qint64 LengthOf(const QNetworkReply& reply) {
    return reply.header(QNetworkRequest::ContentLengthHeader).toLongLong();
}

}  // namespace

UpgradeDownloader::UpgradeDownloader(const WebAccess& web, UpgradeSource source, UpgradeListener& listener)
    : m_Web(web),
      m_Source(std::move(source)),
      m_Listener(listener),
      m_TargetPath(GetTempFolder() + MakeUniqueId() + ".exe") {}

UpgradeDownloader::~UpgradeDownloader() {
    Cancel(false);
}

void UpgradeDownloader::Start() {
    m_Thread = std::jthread([this](const std::stop_token& stop) { Run(stop); });
}

void UpgradeDownloader::Cancel(bool deleteFile) {
    m_Thread.request_stop();
    if (m_Thread.joinable()) m_Thread.join();
    if (deleteFile) RemoveFile(m_TargetPath);
}

void UpgradeDownloader::Run(const std::stop_token& stop) {
    const bool complete = Download(stop);
    if (stop.stop_requested()) return;
    complete ? m_Listener.OnUpgradeComplete(m_TargetPath) : m_Listener.OnUpgradeFailed();
}

bool UpgradeDownloader::Download(const std::stop_token& stop) {
    const QUrl url(QString::fromStdString(m_Source.url));
    if (url.scheme() != "http" && url.scheme() != "https") return false;
    FileDescriptor file = OpenFile(m_TargetPath, OpenMode::CreateNew, FileAccess::OwnerOnly);
    if (!file) return false;

    QEventLoop loop;  // First, since it gives this thread the event dispatcher that the rest needs.
    const std::stop_callback onCancel(stop,
                                      [&loop] { QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection); });
    QNetworkAccessManager network;
    if (m_Source.direct) {
        network.setProxy(QNetworkProxy::NoProxy);
    } else {
        m_Web.Route(network);
    }
    bool credentialsLeft = !m_Source.userName.empty();
    QObject::connect(&network, &QNetworkAccessManager::authenticationRequired,
                     [&](const QNetworkReply* asking, QAuthenticator* answer) {
                         if (asking->url().host() != url.host() || !std::exchange(credentialsLeft, false)) return;
                         answer->setUser(QString::fromStdString(m_Source.userName));
                         answer->setPassword(QString::fromStdString(m_Source.password));
                     });

    // A cancel must not wait for the roots or the proxies.
    if (!(m_Source.direct ? m_Web.AwaitTrusted(stop) : m_Web.AwaitReady(url, stop))) return false;
    QNetworkRequest request = m_Web.Request(url);
    request.setRawHeader("Accept", "*/*");
    request.setRawHeader("Accept-Encoding", "identity");
    request.setRawHeader("Pragma", "no-cache");

    qint64 received = 0;
    qint64 reported = -1;
    bool written = true;
    const std::unique_ptr<QNetworkReply> reply(network.get(request));
    const auto take = [&] {
        const QByteArray chunk = reply->readAll();
        if (!CarriesTheFile(*reply)) return;
        written = file.WriteAll(std::string_view(chunk.data(), chunk.size()));
        if (!written) return;
        received += chunk.size();
        const qint64 percent = LengthOf(*reply) > 0 ? received * 100 / LengthOf(*reply) : -1;
        if (percent != std::exchange(reported, percent)) m_Listener.OnUpgradeProgress(static_cast<double>(percent));
    };
    // The loop only wakes for each chunk and at the end. Qt may free a reply's connections on the manager's network
    // thread, under locks that the thread sanitizer cannot see, so these are made by name and allocated by Qt alone;
    // a functor of ours that Qt freed there would look raced.
    QObject::connect(reply.get(), SIGNAL(readyRead()), &loop, SLOT(quit()));
    QObject::connect(reply.get(), SIGNAL(finished()), &loop, SLOT(quit()));
    while (written && !stop.stop_requested() && !reply->isFinished()) {
        loop.exec();
        take();
    }

    return reply->isFinished() && reply->error() == QNetworkReply::NoError && CarriesTheFile(*reply) &&
           received >= LengthOf(*reply) && written && file.Close();
}

}  // namespace ilumerio
