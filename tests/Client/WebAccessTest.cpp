#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QNetworkRequest>
#include <QThread>
#include <QUrl>

#include "Client/web/WebAccess.h"
#include "tests/support/EventLoop.h"

namespace ilumerio {
namespace {

TEST(WebAccess, AThreadThatMustNotWaitIsToldOnItselfOnceTheRootsAreReadAndAForgottenOneNever) {
    const test::EventLoop loop;
    QObject told;
    QObject forgotten;
    std::vector<QThread*> calls;

    const WebAccess web(test::kOwnCertificate);
    const bool atOnce = web.WhenTrusted(told, [&calls] { calls.push_back(QThread::currentThread()); });
    web.WhenTrusted(forgotten, [] { ADD_FAILURE() << "called after Forget"; });
    web.Forget(forgotten);
    EXPECT_EQ(web.Request(QUrl("https://service.invalid/")).url().host(), "service.invalid");
    EXPECT_TRUE(calls.empty());  // Not from the reader's thread, nor from within the request.

    QCoreApplication::processEvents();
    EXPECT_EQ(calls, atOnce ? std::vector<QThread*>{} : std::vector{QCoreApplication::instance()->thread()});
    EXPECT_TRUE(web.WhenTrusted(told, [] { ADD_FAILURE() << "called once trusted"; }));
    QCoreApplication::processEvents();
}

}  // namespace
}  // namespace ilumerio
