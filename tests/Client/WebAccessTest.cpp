#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QNetworkRequest>
#include <QSet>
#include <QSslConfiguration>
#include <QThread>
#include <QUrl>
#include <stop_token>
#include <thread>
#include <vector>

#include "Client/web/WebAccess.h"
#include "tests/support/EventLoop.h"
#include "tests/support/Waiting.h"

namespace ilumerio {
namespace {

TEST(WebAccess, AThreadThatMustNotWaitIsToldOnItselfOnceReadyAndAForgottenOneNever) {
    const test::EventLoop loop;
    QObject told;
    QObject forgotten;
    std::vector<QThread*> calls;
    const QUrl url("https://service.invalid/");

    const WebAccess web(test::kOwnCertificate);
    const bool atOnce = web.WhenReady(told, url, [&calls] { calls.push_back(QThread::currentThread()); });
    web.WhenReady(forgotten, url, [] { ADD_FAILURE() << "called after Forget"; });
    web.Forget(forgotten);
    EXPECT_EQ(web.Request(url).url().host(), "service.invalid");
    EXPECT_TRUE(calls.empty());  // Not from the reader's thread, nor from within the request.

    EXPECT_TRUE(test::Eventually([&] {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        return atOnce || !calls.empty();
    }));
    EXPECT_EQ(calls, atOnce ? std::vector<QThread*>{} : std::vector{QCoreApplication::instance()->thread()});
    EXPECT_TRUE(web.WhenReady(told, url, [] { ADD_FAILURE() << "called once ready"; }));
    QCoreApplication::processEvents();
}

// Every connection copies the roots into a store of its own: a root the system lists twice, or the deployment's own
// certificate among them, is to be copied once.
TEST(WebAccess, TrustsTheDeploymentsCertificateAndEachSystemRootOnce) {
    const QList<QSslCertificate> system = QSslConfiguration::systemCaCertificates();
    ASSERT_FALSE(system.isEmpty());
    const QSet<QSslCertificate> unique(system.begin(), system.end());

    const WebAccess web(system.front().toPem().toStdString());
    const QList<QSslCertificate> trusted =
        web.Request(QUrl("https://service.invalid/")).sslConfiguration().caCertificates();

    EXPECT_EQ(trusted.size(), unique.size());
    EXPECT_EQ(QSet<QSslCertificate>(trusted.begin(), trusted.end()), unique);
    EXPECT_EQ(trusted.front(), system.front());
}

// The roots are read when first asked for: by the window once it is seen, or by a request on any thread before it, so
// that both may come at once. One that goes while they are being read waits for the reading.
TEST(WebAccess, TheRootsMayBeAskedForOnSeveralThreadsAtOnce) {
    const QUrl url("https://service.invalid/");
    {
        const WebAccess going(test::kOwnCertificate);
        going.ReadRoots();
    }

    const WebAccess web(test::kOwnCertificate);
    std::vector<QList<QSslCertificate>> trusted(4);
    bool awaited = false;
    {
        std::vector<std::jthread> askers;
        for (QList<QSslCertificate>& roots : trusted)
            askers.emplace_back([&] { roots = web.Request(url).sslConfiguration().caCertificates(); });
        askers.emplace_back([&] { awaited = web.AwaitTrusted(std::stop_token()); });
        web.ReadRoots();
        web.ReadRoots();
    }
    EXPECT_TRUE(awaited);
    EXPECT_FALSE(trusted.front().isEmpty());
    for (const QList<QSslCertificate>& roots : trusted)
        EXPECT_EQ(roots, trusted.front());
}

}  // namespace
}  // namespace ilumerio
