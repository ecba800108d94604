// The keyed transfer's reference: the work of its two ends on the same bytes, with a pipe in place of the network.
//   bare-link SOURCE TARGET   ->   prints the seconds from the first read of SOURCE to TARGET written and synced
// Each end is a process of its own in a session of its own, as ours are, with the threads that ours has, and a window's
// worth at most is under way. The sending end's file thread reads the file and its socket thread makes each segment's
// datagram (its 16-byte header and payload), enciphers it with OpenSSL's Blowfish-CBC from the IV and writes it to the
// pipe; the receiving end's socket thread reads up to 32 datagrams at a time, deciphers and checks each and takes out
// its payload, and its file thread writes and syncs the file. It fails, and prints nothing, if a datagram comes out
// other than it went in, the source cannot be read or the target is not as long as the source.

#include <openssl/evp.h>
#include <openssl/provider.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

namespace {

constexpr std::string_view kKey = "0123456789abcdef";
constexpr std::size_t kPayload = 1400;
constexpr std::size_t kHeader = 16;
constexpr std::size_t kDatagram = kHeader + kPayload;  // Whole cipher blocks already.
constexpr std::size_t kWindow = 262144;
// A piece is a quarter of the window, and a queue holds a window; a read of the pipe takes what one of our turns
// takes from a socket.
constexpr std::size_t kPieceSegments = kWindow / 4 / kPayload;
constexpr std::size_t kReadDatagrams = 32;
constexpr std::size_t kQueuePieces = 4;

using Piece = std::vector<std::uint8_t>;

/// A bounded queue of pieces between two threads; an empty piece ends the stream.
class Queue {
public:
    void Push(Piece piece) {
        std::unique_lock lock(mutex_);
        room_.wait(lock, [&] { return pieces_.size() < kQueuePieces; });
        pieces_.push_back(std::move(piece));
        ready_.notify_one();
    }

    Piece Pop() {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return !pieces_.empty(); });
        Piece piece = std::move(pieces_.front());
        pieces_.pop_front();
        room_.notify_one();
        return piece;
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_, room_;
    std::deque<Piece> pieces_;
};

class Cipher {
public:
    Cipher(const EVP_CIPHER* method, bool enciphering)
        : context_(EVP_CIPHER_CTX_new()), enciphering_(enciphering ? 1 : 0) {
        ok_ = context_ &&
              EVP_CipherInit_ex2(context_, method, reinterpret_cast<const std::uint8_t*>(kKey.data()), iv_.data(),
                                 enciphering_, nullptr) == 1 &&
              EVP_CIPHER_CTX_set_padding(context_, 0) == 1;
    }
    ~Cipher() { EVP_CIPHER_CTX_free(context_); }
    Cipher(const Cipher&) = delete;
    Cipher& operator=(const Cipher&) = delete;

    /// Each datagram's chain starts from the IV, as ours does.
    bool Run(std::uint8_t* datagram) {
        int written = 0;
        ok_ = ok_ && EVP_CipherInit_ex2(context_, nullptr, nullptr, iv_.data(), enciphering_, nullptr) == 1 &&
              EVP_CipherUpdate(context_, datagram, &written, datagram, static_cast<int>(kDatagram)) == 1 &&
              written == static_cast<int>(kDatagram);
        return ok_;
    }

private:
    EVP_CIPHER_CTX* context_;
    int enciphering_;
    bool ok_ = false;
    const std::array<std::uint8_t, EVP_MAX_IV_LENGTH> iv_{};
};

void PutHeader(std::uint8_t* datagram, std::uint64_t position, std::uint32_t length) {
    std::memset(datagram, 0, kHeader);
    std::memcpy(datagram, &position, sizeof position);
    std::memcpy(datagram + sizeof position, &length, sizeof length);
}

/// Reads until `room` is full or the pipe has ended; how much it read, or -1.
ssize_t ReadFully(int from, std::uint8_t* room, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(from, room + done, size - done);
        if (got < 0) return -1;
        if (got == 0) break;
        done += got;
    }
    return static_cast<ssize_t>(done);
}

bool WriteFully(int to, const std::uint8_t* bytes, std::size_t size) {
    for (std::size_t done = 0; done < size;) {
        const ssize_t put = ::write(to, bytes + done, size - done);
        if (put <= 0) return false;
        done += put;
    }
    return true;
}

const EVP_CIPHER* LoadCipher() {
    OSSL_PROVIDER_load(nullptr, "legacy");
    OSSL_PROVIDER_load(nullptr, "default");
    return EVP_CIPHER_fetch(nullptr, "BF-CBC", nullptr);
}

using Moment = std::chrono::steady_clock::time_point;

/// The sending end: from the file to enciphered datagrams in the pipe. Notes when it starts reading.
bool Send(int source, int to, Moment& start) {
    const EVP_CIPHER* const method = LoadCipher();
    if (!method) return false;
    Queue read;
    std::atomic<bool> good = true;
    start = std::chrono::steady_clock::now();
    std::jthread file([&] {
        for (;;) {
            Piece piece(kPieceSegments * kPayload);
            const ssize_t got = ::read(source, piece.data(), piece.size());
            // A failed read ends the stream as the file's end does, and fails the run.
            if (got < 0) good = false;
            piece.resize(got > 0 ? got : 0);
            const bool last = piece.empty();
            read.Push(std::move(piece));
            if (last) return;
        }
    });
    Cipher cipher(method, true);
    Piece datagrams;
    for (std::uint64_t position = 0;;) {
        const Piece piece = read.Pop();
        if (piece.empty()) break;
        datagrams.resize((piece.size() + kPayload - 1) / kPayload * kDatagram);
        for (std::size_t done = 0, at = 0; done < piece.size(); done += kPayload, at += kDatagram) {
            const std::size_t length = std::min(kPayload, piece.size() - done);
            std::uint8_t* datagram = datagrams.data() + at;
            PutHeader(datagram, position, length);
            std::memcpy(datagram + kHeader, piece.data() + done, length);
            std::memset(datagram + kHeader + length, 0, kPayload - length);
            if (!cipher.Run(datagram)) good = false;
            position += length;
        }
        if (!WriteFully(to, datagrams.data(), datagrams.size())) good = false;
    }
    return good;
}

/// The receiving end: from the pipe's datagrams to the file, written and synced. Notes when it has done.
bool Receive(int from, int target, Moment& end) {
    const EVP_CIPHER* const method = LoadCipher();
    if (!method) return false;
    Queue deciphered;
    std::atomic<bool> good = true;
    std::jthread file([&] {
        for (Piece piece; !(piece = deciphered.Pop()).empty();)
            if (!WriteFully(target, piece.data(), piece.size())) good = false;
        if (fdatasync(target) != 0) good = false;
    });
    Cipher cipher(method, false);
    Piece datagrams(kReadDatagrams * kDatagram);
    for (std::uint64_t position = 0;;) {
        const ssize_t got = ReadFully(from, datagrams.data(), datagrams.size());
        if (got <= 0 || got % kDatagram != 0) {
            if (got != 0) good = false;
            break;
        }
        Piece piece;
        piece.reserve(got / kDatagram * kPayload);
        for (std::uint8_t* datagram = datagrams.data(); datagram < datagrams.data() + got; datagram += kDatagram) {
            std::uint64_t from = 0;
            std::uint32_t length = 0;
            const bool ok = cipher.Run(datagram);
            std::memcpy(&from, datagram, sizeof from);
            std::memcpy(&length, datagram + sizeof from, sizeof length);
            if (!ok || from != position || length > kPayload || length == 0) {
                good = false;
                break;
            }
            piece.insert(piece.end(), datagram + kHeader, datagram + kHeader + length);
            position += length;
        }
        if (!good) break;
        deciphered.Push(std::move(piece));
    }
    deciphered.Push({});
    file.join();
    end = std::chrono::steady_clock::now();
    return good;
}

}  // namespace

int main(int count, char** words) {
    if (count != 3) {
        std::fprintf(stderr, "usage: bare-link SOURCE TARGET\n");
        return 2;
    }
    const int source = open(words[1], O_RDONLY);
    const int target = open(words[2], O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int pipe[2];
    if (source < 0 || target < 0 || pipe2(pipe, O_CLOEXEC) != 0) return 1;
    fcntl(pipe[1], F_SETPIPE_SZ, static_cast<int>(kWindow));
    // Where the two ends leave their moments for this process to read.
    void* shared = mmap(nullptr, 2 * sizeof(Moment), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) return 1;
    auto* moments = static_cast<Moment*>(shared);
    const auto end = [&](auto work) {
        const pid_t child = fork();
        if (child == 0) {
            setsid();
            _exit(work() ? 0 : 1);
        }
        return child;
    };
    const pid_t sender = end([&] {
        close(pipe[0]);
        return Send(source, pipe[1], moments[0]);
    });
    const pid_t receiver = end([&] {
        close(pipe[1]);
        return Receive(pipe[0], target, moments[1]);
    });
    close(pipe[0]);
    close(pipe[1]);
    bool good = sender > 0 && receiver > 0;
    for (const pid_t child : {sender, receiver}) {
        int status = 0;
        good =
            child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0 && good;
    }
    // The datagrams come in order, so a stream cut short would leave a target shorter than its source.
    struct stat from, to;
    good = good && fstat(source, &from) == 0 && fstat(target, &to) == 0 && from.st_size == to.st_size;
    if (!good) return 1;
    std::printf("%.6f\n", std::chrono::duration<double>(moments[1] - moments[0]).count());
}
