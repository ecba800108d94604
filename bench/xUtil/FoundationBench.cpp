#include <openssl/evp.h>
#include <openssl/provider.h>
#include <sched.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <string>
#include <string_view>

#include "bench/Compare.h"
#include "platform/system/Handle.h"
#include "xUtil/Log.h"
#include "xUtil/crypto/Blowfish.h"
#include "xUtil/sync/FifoThread.h"
#include "xUtil/sync/Waits.h"
#include "xUtil/text/Text.h"

using namespace ilumerio;

namespace {

constexpr int kBatch = 1000;

/// `openssl speed` enciphers a buffer of this size in place again and again, in CBC mode and through EVP, for a second
/// by the clock, and divides what it did by the processor time that it had in that second.
constexpr size_t kSpeedBytes = 16384;
constexpr int kSpeedTurns = 3;

double OpensslMegabytesPerSecond() {
    const std::string command = "openssl speed -provider legacy -provider default -mr -seconds 1 -bytes " +
                                std::to_string(kSpeedBytes) + " -evp bf-cbc 2>/dev/null";
    const Handle<FILE, pclose> output(popen(command.c_str(), "r"));
    std::array<char, 256> line;
    while (std::fgets(line.data(), line.size(), output.get())) {
        if (StartsWith(line.data(), "+F:")) return static_cast<double>(ToInt64(TextAfterLast(line.data(), ':'))) / 1e6;
    }
    return 0;
}

double ProcessorSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

/// Counted by processor time, as `openssl speed` counts it: the same buffer enciphered in place for a second of it.
double OursMegabytesPerSecond(const Blowfish& cipher, Bytes& data) {
    constexpr int kCallsBetweenLooks = 64;  // Some 8 ms: the clock is a call to the system.
    const double start = ProcessorSeconds();
    double now = start;
    size_t calls = 0;
    while (now - start < 1) {
        for (int i = 0; i < kCallsBetweenLooks; ++i) {
            cipher.Encrypt(data, BlowfishMode::Cbc);
            benchmark::ClobberMemory();
        }
        calls += kCallsBetweenLooks;
        now = ProcessorSeconds();
    }
    return static_cast<double>(calls * data.size()) / (now - start) / 1e6;
}

/// Taken by turns, the best second of each, so that neither is judged by a second that the other did not have.
void CompareBlowfish() {
    const Blowfish cipher("0123456789abcdef");  // 16 bytes, as openssl's key.
    Bytes data(kSpeedBytes);
    double ours = 0, reference = 0;
    for (int turn = 0; turn < kSpeedTurns; ++turn) {
        ours = std::max(ours, OursMegabytesPerSecond(cipher, data));
        reference = std::max(reference, OpensslMegabytesPerSecond());
    }
    bench::Report("Blowfish CBC, against OpenSSL", ours, reference, "MB/s", "ratio >= 0.9");
}

/// Deciphering, unlike enciphering, is not one chain: both are timed on the same bytes, in this process, by turns,
/// each for a second of processor time, the best second of each.
constexpr size_t kDecipheredBytes = 16384;

template <typename Decipher>
double DecipheredMegabytesPerSecond(Decipher decipher) {
    constexpr int kCallsBetweenLooks = 64;
    const double start = ProcessorSeconds();
    double now = start;
    size_t calls = 0;
    while (now - start < 1) {
        for (int i = 0; i < kCallsBetweenLooks; ++i) {
            decipher();
            benchmark::ClobberMemory();
        }
        calls += kCallsBetweenLooks;
        now = ProcessorSeconds();
    }
    return static_cast<double>(calls * kDecipheredBytes) / (now - start) / 1e6;
}

void CompareBlowfishDeciphering() {
    constexpr std::string_view kKey = "0123456789abcdef";
    const Blowfish cipher(kKey);
    Bytes ciphertext(kDecipheredBytes);
    for (size_t i = 0; i < ciphertext.size(); ++i)
        ciphertext[i] = static_cast<uint8_t>(i * 131 + 7);
    Bytes ours(ciphertext.size()), theirs(ciphertext.size());

    // Blowfish lives in OpenSSL's legacy provider.
    OSSL_PROVIDER* const legacy = OSSL_PROVIDER_load(nullptr, "legacy");
    OSSL_PROVIDER* const standard = OSSL_PROVIDER_load(nullptr, "default");
    EVP_CIPHER* const method = EVP_CIPHER_fetch(nullptr, "BF-CBC", nullptr);
    EVP_CIPHER_CTX* const context = EVP_CIPHER_CTX_new();
    const std::array<uint8_t, EVP_MAX_IV_LENGTH> iv{};
    // Its Blowfish takes a key of 16 bytes unless told otherwise.
    const bool ready =
        method && context &&
        EVP_DecryptInit_ex2(context, method, reinterpret_cast<const uint8_t*>(kKey.data()), iv.data(), nullptr) == 1 &&
        EVP_CIPHER_CTX_set_padding(context, 0) == 1;
    const auto decipherOurs = [&] {
        std::memcpy(ours.data(), ciphertext.data(), ciphertext.size());
        cipher.Decrypt(ours, BlowfishMode::Cbc);
    };
    bool same = ready;
    const auto decipherTheirs = [&] {
        int written = 0;
        // Each call starts the chain anew from the IV, as ours does; the copy matches ours, which works in place.
        std::memcpy(theirs.data(), ciphertext.data(), ciphertext.size());
        same =
            same && EVP_DecryptInit_ex2(context, nullptr, nullptr, iv.data(), nullptr) == 1 &&
            EVP_DecryptUpdate(context, theirs.data(), &written, theirs.data(), static_cast<int>(theirs.size())) == 1 &&
            static_cast<size_t>(written) == theirs.size();
    };
    double oursBest = 0, theirsBest = 0;
    for (int turn = 0; ready && turn < kSpeedTurns; ++turn) {
        oursBest = std::max(oursBest, DecipheredMegabytesPerSecond(decipherOurs));
        theirsBest = std::max(theirsBest, DecipheredMegabytesPerSecond(decipherTheirs));
    }
    // A row whose two sides disagree on the plaintext compares nothing.
    if (!same || ours != theirs) oursBest = 0;
    EVP_CIPHER_CTX_free(context);
    EVP_CIPHER_free(method);
    if (standard) OSSL_PROVIDER_unload(standard);
    if (legacy) OSSL_PROVIDER_unload(legacy);
    bench::Report("Blowfish CBC deciphering, against OpenSSL in process", oursBest, theirsBest, "MB/s", "ratio >= 1.5");
}

/// The least that hands heap events to another thread.
class BareQueue {
public:
    explicit BareQueue(FifoHandler& handler) : m_Thread([this, &handler] { Run(handler); }) {}
    ~BareQueue() { Post(nullptr); }

    void Post(std::unique_ptr<EngineEvent> event) {
        const std::lock_guard lock(m_Mutex);
        m_Events.push_back(std::move(event));
        m_Wake.notify_one();
    }

private:
    void Run(FifoHandler& handler) {
        for (;;) {
            std::unique_lock lock(m_Mutex);
            m_Wake.wait(lock, [this] { return !m_Events.empty(); });
            auto event = std::move(m_Events.front());
            m_Events.pop_front();
            lock.unlock();
            if (!event) return;
            handler.HandleEvent(std::move(event));
        }
    }

    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::deque<std::unique_ptr<EngineEvent>> m_Events;
    std::jthread m_Thread;
};

/// Moves the calling thread to the `index`th of the processors in `allowed`. Where the two ends of a queue run
/// decides more of a hand-over's cost than the queue does, so each end keeps to a processor of its own.
void MoveToProcessor(const cpu_set_t& allowed, int index) {
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &allowed) && index-- == 0) CPU_SET(cpu, &one);
    }
    sched_setaffinity(0, sizeof one, &one);
}

void CompareHandOver() {
    cpu_set_t all;
    sched_getaffinity(0, sizeof all, &all);
    MoveToProcessor(all, 1);  // The queues' threads start here.
    struct : FifoHandler {
        void HandleEvent(std::unique_ptr<EngineEvent> event) override {
            if (event->Type() == kBatch) done.Release();
        }
        Semaphore done;
    } handler;
    const auto batch = [&](auto& queue) {
        for (int type = 1; type <= kBatch; ++type)
            queue.Post(std::make_unique<EngineEvent>(type));
        handler.done.Wait();
    };
    FifoThread fifo;
    fifo.SetHandler(&handler);
    fifo.Start();
    BareQueue bare(handler);
    MoveToProcessor(all, 0);
    bench::Compare(
        "1,000 FifoThread hand-overs, against a bare queue", "ratio <= 1.5", [&] { batch(fifo); },
        [&] { batch(bare); });
    sched_setaffinity(0, sizeof all, &all);
}

/// Where a flag test that passes would go: out of line, as a log's writing is.
[[gnu::cold, gnu::noinline]] void Flagged(int call) {
    bench::DoNotOptimize(call);
}

void CompareClosedLog() {
    // The least that a closed log must do: read the mask of open modules, test its module's bit and go on.
    std::atomic<uint32_t> mask = 0;
    const auto log = [] {
        for (int i = 0; i < kBatch; ++i)
            Log(LogModule::Udp, "Udp::SendTo -- %d bytes to %s", i, "10.0.0.1");
    };
    const auto test = [&] {
        for (int i = 0; i < kBatch; ++i)
            if (mask.load(std::memory_order_relaxed) & static_cast<uint32_t>(LogModule::Udp)) [[unlikely]]
                Flagged(i);
    };
    bench::Compare("1,000 calls of a closed Log, against flag tests", "ratio <= 1.5", log, test);
}

void CompareReplaceAll() {
    const auto replace = [](size_t size) {
        std::string text(size, 'a');
        ReplaceAll(text, "aa", "a");
    };
    const auto small = [&] {
        for (int i = 0; i < 100; ++i)
            replace(1000);
    };
    bench::Compare(
        "ReplaceAll on 100 KB, against 100 times on 1 KB", "ratio <= 1.5", [&] { replace(100'000); }, small);
}

}  // namespace

int main() {
    CompareBlowfish();
    CompareBlowfishDeciphering();
    CompareHandOver();
    CompareClosedLog();
    CompareReplaceAll();
}
