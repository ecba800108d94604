// The sends that our callee makes before its 200 over plain SIP and that SIPp's answer does not make, done by a bare
// UDP socket: the part of the reference of call_setup_bench.py's plain row that is added to SIPp's own INVITE to 200.
// The bench times them on the caller's wire, by how long they hold back a 200 sent after them; what this prints of
// its own timing is the cross-check.
//
//   answer-sends caller PORT CALLEE-ADDRESS CALLEE-PORT
//       The caller's side, for ever: a socket bound to PORT that only receives, and every 10 ms, as SIPp's caller
//       places 100 calls a second, one datagram from another socket to the callee's port, which stands for the INVITE.
//   answer-sends callee PORT CALLER-ADDRESS CALLER-PORT FILE...
//       Waits on PORT for the caller's datagram, as our callee waits for an INVITE, then sends the datagrams of the
//       files (the 100 and the 180 as they crossed the wire) to the caller's receiving socket, from an unconnected
//       socket by `sendto` as our stack sends plain SIP. Prints the median microseconds of one call's sends and of each
//       send alone, and, as a cross-check, the cost of one datagram in a bare send loop, where nothing has to wake.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<char>;

constexpr int kCalls = 200;
constexpr auto kGap = std::chrono::milliseconds(10);
constexpr int kLoopRounds = 50;
constexpr int kLoopSends = 200;

Bytes ReadBytes(const char* path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

double Median(std::vector<double> figures) {
    std::nth_element(figures.begin(), figures.begin() + static_cast<ptrdiff_t>(figures.size() / 2), figures.end());
    return figures[figures.size() / 2];
}

double Microseconds(Clock::duration span) {
    return std::chrono::duration<double, std::micro>(span).count();
}

/// A UDP socket bound to `port` on every address; -1 when it cannot be.
int Bound(int port) {
    const int socket = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in local{.sin_family = AF_INET, .sin_port = htons(static_cast<uint16_t>(port)), .sin_addr = {INADDR_ANY}};
    if (socket < 0 || bind(socket, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        std::perror("bind");
        return -1;
    }
    return socket;
}

bool Resolve(const char* address, int port, sockaddr_in& target) {
    target = {.sin_family = AF_INET, .sin_port = htons(static_cast<uint16_t>(port))};
    if (inet_pton(AF_INET, address, &target.sin_addr) == 1) return true;
    std::fprintf(stderr, "%s is no address\n", address);
    return false;
}

int Caller(int port, const char* calleeAddress, int calleePort) {
    sockaddr_in callee{};
    const int receiving = Bound(port);
    const int calling = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (receiving < 0 || calling < 0 || !Resolve(calleeAddress, calleePort, callee)) return 1;
    std::thread([calling, callee] {
        const char call = 'c';
        // Nobody listens between the callee's turns; a lone datagram is then lost, which is all it should be.
        for (;; std::this_thread::sleep_for(kGap))
            sendto(calling, &call, 1, 0, reinterpret_cast<const sockaddr*>(&callee), sizeof callee);
    }).detach();
    std::printf("ready\n");
    std::fflush(stdout);
    // Waits as SIPp's caller waits for its answers, with a time-out of 1 ms, so that its processor is as awake as
    // SIPp's when our 100 comes.
    std::vector<char> buffer(65536);
    pollfd wait{.fd = receiving, .events = POLLIN};
    for (;;) {
        if (poll(&wait, 1, 1) < 0) return 1;
        if (wait.revents & POLLIN && recv(receiving, buffer.data(), buffer.size(), MSG_DONTWAIT) < 0) return 1;
    }
}

int Callee(int port, const char* callerAddress, int callerPort, const std::vector<Bytes>& datagrams) {
    sockaddr_in caller{};
    const int waiting = Bound(port);
    const int socket = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (waiting < 0 || socket < 0 || !Resolve(callerAddress, callerPort, caller)) return 1;
    const auto send = [&](const Bytes& datagram) {
        return sendto(socket, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&caller),
                      sizeof caller) == static_cast<ssize_t>(datagram.size());
    };
    bool sent = true;
    std::vector<double> calls;
    std::vector<std::vector<double>> each(datagrams.size());
    char call[16];
    for (int i = 0; i < kCalls; ++i) {
        if (recv(waiting, call, sizeof call, 0) < 0) return 1;
        const auto start = Clock::now();
        auto last = start;
        for (size_t d = 0; d < datagrams.size(); ++d) {
            sent = send(datagrams[d]) && sent;
            const auto now = Clock::now();
            each[d].push_back(Microseconds(now - last));
            last = now;
        }
        calls.push_back(Microseconds(last - start));
    }
    std::vector<double> loop;
    for (int round = 0; round < kLoopRounds; ++round) {
        const auto start = Clock::now();
        for (int i = 0; i < kLoopSends; ++i)
            sent = send(datagrams.front()) && sent;
        loop.push_back(Microseconds(Clock::now() - start) / kLoopSends);
        std::this_thread::sleep_for(kGap);
    }
    if (!sent) {
        std::perror("sendto");
        return 1;
    }
    std::printf("microseconds %.3f\nloop %.3f\neach", Median(calls), Median(loop));
    for (const auto& figures : each)
        std::printf(" %.3f", Median(figures));
    std::printf("\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "caller" && argc == 5) return Caller(std::atoi(argv[2]), argv[3], std::atoi(argv[4]));
    if (mode == "callee" && argc > 5) {
        std::vector<Bytes> datagrams;
        for (int i = 5; i < argc; ++i) {
            datagrams.push_back(ReadBytes(argv[i]));
            if (datagrams.back().empty()) {
                std::fprintf(stderr, "%s is empty\n", argv[i]);
                return 1;
            }
        }
        return Callee(std::atoi(argv[2]), argv[3], std::atoi(argv[4]), datagrams);
    }
    std::fprintf(stderr,
                 "usage: %s caller PORT CALLEE-ADDRESS CALLEE-PORT | callee PORT CALLER-ADDRESS CALLER-PORT FILE...\n",
                 argv[0]);
    return 2;
}
