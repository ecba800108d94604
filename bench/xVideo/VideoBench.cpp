// What an idle receiver of video does: it waits on its socket, as a bare receiving thread does.

#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "bench/Compare.h"
#include "tests/support/Screen.h"
#include "xVideo/VideoApi.h"

namespace ilumerio::bench {
namespace {

using namespace std::chrono;

constexpr int kWidth = 352;
constexpr int kHeight = 288;
constexpr int kRate = 30;

/// The process's wake-ups over a second.
long WakeUpsInASecond() {
    const auto switches = [] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return usage.ru_nvcsw;
    };
    const long before = switches();
    std::this_thread::sleep_for(1s);
    return switches() - before - 1;  // The sleep's own.
}

/// A thread that waits for datagrams on a socket of its own, and ends at the first.
long BareReceiverWakeUps() {
    const int socket = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{.sin_family = AF_INET, .sin_addr = {htonl(INADDR_LOOPBACK)}};
    socklen_t length = sizeof address;
    if (bind(socket, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        std::abort();
    std::jthread receiver([socket] {
        char datagram[2048];
        bench::DoNotOptimize(recv(socket, datagram, sizeof datagram, 0));
    });
    const long wakeUps = WakeUpsInASecond();
    sendto(socket, "", 0, 0, reinterpret_cast<sockaddr*>(&address), length);
    receiver.join();
    close(socket);
    return wakeUps;
}

long ReceiverWakeUps() {
    const test::Screen screen([](const test::Screen::Tile&) {});
    const VideoEncoding encoding{VideoCodecType::H264, kRate, 512000, 32};
    const VideoKey key{Bytes(30, 7), VideoKeyType::SrtpSha1Tag80};
    VideoApi receiver;
    receiver.Initialize(false);
    receiver.setKeys(key, key);
    receiver.setRXVideoResolution(kWidth, kHeight, kRate);
    receiver.configureRXDecoder(encoding.codec, encoding.payloadType);
    receiver.setRXWindow(2);
    receiver.setRXWindowRect({0, 0, 640, 480});
    if (!receiver.createRXChannel() || !receiver.PlayRX()) std::abort();
    return WakeUpsInASecond();
}

}  // namespace
}  // namespace ilumerio::bench

int main() {
    using namespace ilumerio::bench;
    const long bare = BareReceiverWakeUps();
    Report("video: wake-ups of an idle receiver, against a bare receiving thread", ReceiverWakeUps(), bare, "/s",
           "ours <= reference + 5");
}
