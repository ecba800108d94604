#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJSValue>
#include <QQmlEngine>
#include <QTcpServer>
#include <QTcpSocket>
#include <map>
#include <string>

#include "Client/screens/WebService.h"
#include "Client/web/WebAccess.h"
#include "tests/support/EventLoop.h"
#include "tests/support/ProxyScript.h"
#include "tests/support/Waiting.h"

namespace ilumerio {
namespace {

/// Answers each post with `{}`, and keeps the token that came with it by its path.
class TokenRecorder {
public:
    TokenRecorder() {
        m_Server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_Server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = m_Server.nextPendingConnection())
                QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] { Read(*socket); });
        });
    }

    QString Url() const { return QString("http://127.0.0.1:%1/").arg(m_Server.serverPort()); }

    std::map<std::string, std::string> tokens;

private:
    void Read(QTcpSocket& socket) {
        QByteArray& buffer = m_Buffers[&socket];
        buffer += socket.readAll();
        for (qsizetype end; (end = buffer.indexOf("\r\n\r\n")) >= 0;) {
            const QList<QByteArray> lines = buffer.left(end).split('\n');
            qsizetype length = 0;
            QByteArray token;
            for (const QByteArray& line : lines) {
                const QByteArray name = line.left(line.indexOf(':')).toLower();
                const QByteArray value = line.mid(line.indexOf(':') + 1).trimmed();
                if (name == "content-length") length = value.toLongLong();
                if (name == "authorization") token = value;
            }
            if (buffer.size() < end + 4 + length) return;
            tokens[lines.front().split(' ').value(1).toStdString()] = token.toStdString();
            buffer.remove(0, end + 4 + length);
            socket.write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n{}");
        }
    }

    QTcpServer m_Server;
    std::map<const QTcpSocket*, QByteArray> m_Buffers;
};

TEST(WebService, PostsMadeWhileTheRootsAreReadWaitWithoutHoldingTheCallerAndKeepTheirTokens) {
    const test::EventLoop loop;
    QQmlEngine engine;
    TokenRecorder recorder;

    const WebAccess web(test::kOwnCertificate);
    WebService service(engine, web, recorder.Url());
    service.call(nullptr, "before");
    service.setProperty("token", "first");
    service.call(nullptr, "signedIn");
    service.setProperty("token", "second");  // Signed in again, before the roots were read.
    service.call(nullptr, "again");
    QObject probe;
    EXPECT_FALSE(web.WhenReady(probe, QUrl(recorder.Url()), [] {})) << "a post waited for the roots";
    web.Forget(probe);

    EXPECT_TRUE(test::Eventually([&recorder] {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        return recorder.tokens.size() == 3;
    }));
    EXPECT_EQ(recorder.tokens, (std::map<std::string, std::string>{
                                   {"/before", ""}, {"/signedIn", "Bearer first"}, {"/again", "Bearer second"}}));
}

// The system's proxies come from a script whose server does not answer: a post waits for them without holding the
// screens, and once it has waited long enough it goes straight to the service, as the system's own tools would.
// Proxies are never looked up for the loopback's addresses, so the service is at one that stands for this computer
// without being one of them, and refuses at once.
TEST(WebService, APostWaitsForAStalledProxyScriptWithoutHoldingTheCallerAndThenGoesDirect) {
    test::StalledProxyScript script;
    const test::EventLoop loop;
    QQmlEngine engine;
    QObject outcome;
    QQmlEngine::setObjectOwnership(&outcome, QQmlEngine::CppOwnership);
    const QJSValue done = engine.evaluate("(outcome => (answer, error) => outcome.objectName = error.message)")
                              .call({engine.newQObject(&outcome)});

    const WebAccess web("");
    WebService service(engine, web, "http://0.0.0.0:1/");
    service.call(nullptr, "signIn", QJSValue(), done);
    EXPECT_FALSE(script.Answered()) << "the post waited for the proxy script";

    EXPECT_TRUE(test::Eventually([&outcome] {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        return !outcome.objectName().isEmpty();
    }));
    EXPECT_TRUE(script.Asked());
    EXPECT_FALSE(script.Answered());
    EXPECT_EQ(outcome.objectName(), "The service cannot be reached. Check your network connection and try again.");

    // No thread may still be inside the system's lookup as the tests end.
    script.Answer();
    EXPECT_TRUE(test::Eventually([] { return !WebAccess::LookingUp(); }));
}

}  // namespace
}  // namespace ilumerio
