#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QNetworkRequest>
#include <QThread>
#include <QUrl>

#include "Client/web/WebAccess.h"

namespace ilumerio {
namespace {

TEST(WebAccess, AThreadThatMustNotWaitIsToldOnItselfOnceTheRootsAreReadAndAForgottenOneNever) {
    int count = 1;
    char name[] = "test";
    char* arguments[] = {name, nullptr};
    const QCoreApplication application(count, arguments);
    QObject told;
    QObject forgotten;
    std::vector<QThread*> calls;

    // With a certificate of its own, the system's roots are read too, which takes long.
    const WebAccess web("-----BEGIN CERTIFICATE-----\n-----END CERTIFICATE-----\n");
    const bool atOnce = web.WhenTrusted(told, [&calls] { calls.push_back(QThread::currentThread()); });
    web.WhenTrusted(forgotten, [] { ADD_FAILURE() << "called after Forget"; });
    web.Forget(forgotten);
    EXPECT_EQ(web.Request(QUrl("https://service.invalid/")).url().host(), "service.invalid");
    EXPECT_TRUE(calls.empty());  // Not from the reader's thread, nor from within the request.

    QCoreApplication::processEvents();
    EXPECT_EQ(calls, atOnce ? std::vector<QThread*>{} : std::vector{application.thread()});
    EXPECT_TRUE(web.WhenTrusted(told, [] { ADD_FAILURE() << "called once trusted"; }));
    QCoreApplication::processEvents();
}

}  // namespace
}  // namespace ilumerio
