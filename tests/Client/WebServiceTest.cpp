#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJSValue>
#include <QQmlEngine>
#include <QTcpServer>
#include <QTcpSocket>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "Client/screens/WebService.h"
#include "Client/web/WebAccess.h"
#include "tests/support/EventLoop.h"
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

/// Serves the system's proxy script, as an office network does, but keeps its one request unanswered until `Answer`.
class StalledScriptServer {
public:
    StalledScriptServer() {
        m_Listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{.sin_family = AF_INET, .sin_port = 0, .sin_addr = {htonl(INADDR_LOOPBACK)}, .sin_zero = {}};
        socklen_t length = sizeof(address);
        bind(m_Listener, reinterpret_cast<sockaddr*>(&address), length);
        listen(m_Listener, 4);
        getsockname(m_Listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_Port = ntohs(address.sin_port);
        m_Thread = std::jthread([this] { Serve(); });
    }

    ~StalledScriptServer() {
        Answer();
        shutdown(m_Listener, SHUT_RDWR);
        m_Thread.join();
        close(m_Listener);
    }

    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_Port) + "/proxy.pac"; }

    bool Asked() const { return m_Asked; }
    bool Answered() const { return m_Answered; }

    void Answer() {
        const std::scoped_lock hold(m_Lock);
        m_Answering = true;
        m_Released.notify_all();
    }

private:
    void Serve() {
        const int connection = accept4(m_Listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) return;
        std::array<char, 4096> request{};
        if (recv(connection, request.data(), request.size(), 0) > 0) m_Asked = true;
        {
            std::unique_lock hold(m_Lock);
            // Not for ever, so that a caller it holds fails rather than hangs.
            m_Released.wait_for(hold, std::chrono::seconds(20), [this] { return m_Answering; });
        }
        const std::string_view script = R"(function FindProxyForURL(url, host) { return "DIRECT"; })";
        const std::string answer =
            "HTTP/1.0 200 OK\r\nContent-Type: application/x-ns-proxy-autoconfig\r\n"
            "Content-Length: " +
            std::to_string(script.size()) + "\r\n\r\n" + std::string(script);
        m_Answered = true;
        send(connection, answer.data(), answer.size(), MSG_NOSIGNAL);
        close(connection);
    }

    int m_Listener = -1;
    uint16_t m_Port = 0;
    std::atomic<bool> m_Asked = false;
    std::atomic<bool> m_Answered = false;
    std::mutex m_Lock;
    std::condition_variable m_Released;
    bool m_Answering = false;
    std::jthread m_Thread;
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
    StalledScriptServer script;
    ASSERT_EQ(setenv("http_proxy", ("pac+" + script.Url()).c_str(), 1), 0);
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
}

}  // namespace
}  // namespace ilumerio
