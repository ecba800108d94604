#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ilumerio::test {

/// Serves the system's proxy script, as an office network does, but keeps its one request unanswered until `Answer`.
/// While it lives, the system takes its proxies from it: one that is made first, before any other thread runs.
class StalledProxyScript {
public:
    StalledProxyScript() {
        m_Listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{.sin_family = AF_INET, .sin_port = 0, .sin_addr = {htonl(INADDR_LOOPBACK)}, .sin_zero = {}};
        socklen_t length = sizeof(address);
        bind(m_Listener, reinterpret_cast<sockaddr*>(&address), length);
        listen(m_Listener, 4);
        getsockname(m_Listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_Port = ntohs(address.sin_port);
        m_Thread = std::jthread([this] { Serve(); });
        setenv("http_proxy", ("pac+" + Url()).c_str(), 1);
    }

    ~StalledProxyScript() {
        unsetenv("http_proxy");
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

}  // namespace ilumerio::test
