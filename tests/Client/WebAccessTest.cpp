#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QNetworkRequest>
#include <QThread>
#include <QUrl>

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

}  // namespace
}  // namespace ilumerio
