// The peers' ciphering of one call set-up done by OpenSSL's Blowfish alone: the reference that the INVITE row between
// two of our stacks adds to SIPp's. It reads the messages as they crossed the wire, checks that it makes the same
// bytes from them, then times that work over and over and prints the median microseconds of one call.
//
//   peer-cipher CALLEE-KEY CALLER-KEY FOLDER
//
// FOLDER holds invite.wire and invite.text (the INVITE as sent, under the callee's key, and as deciphered), and
// trying.* and ok.* likewise for the 100 and the 200, under the caller's key.

#include <openssl/evp.h>
#include <openssl/provider.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

constexpr int kRounds = 2000;
constexpr int kCallsPerRound = 16;  // So that a round lasts well above the clock's own cost.

Bytes ReadBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

struct ProviderDeleter {
    void operator()(OSSL_PROVIDER* provider) const { OSSL_PROVIDER_unload(provider); }
};
struct ContextDeleter {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
struct MethodDeleter {
    void operator()(EVP_CIPHER* method) const { EVP_CIPHER_free(method); }
};
using Context = std::unique_ptr<EVP_CIPHER_CTX, ContextDeleter>;

/// One peer's key, scheduled once as the SBC keeps its ciphers; each message starts its chain from a zero IV.
class PeerCipher {
public:
    PeerCipher(const EVP_CIPHER* method, const std::string& key, bool encrypt)
        : m_Context(EVP_CIPHER_CTX_new()), m_Encrypt(encrypt) {
        m_Ready = m_Context && EVP_CipherInit_ex2(m_Context.get(), method, nullptr, nullptr, encrypt, nullptr) == 1 &&
                  EVP_CIPHER_CTX_set_key_length(m_Context.get(), static_cast<int>(key.size())) == 1 &&
                  EVP_CipherInit_ex2(m_Context.get(), nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                                     m_Iv.data(), encrypt, nullptr) == 1 &&
                  EVP_CIPHER_CTX_set_padding(m_Context.get(), 0) == 1;
    }

    /// In place, as the SBC works; false when OpenSSL refuses.
    bool Apply(Bytes& data) {
        int written = 0;
        return m_Ready && EVP_CipherInit_ex2(m_Context.get(), nullptr, nullptr, m_Iv.data(), m_Encrypt, nullptr) == 1 &&
               EVP_CipherUpdate(m_Context.get(), data.data(), &written, data.data(), static_cast<int>(data.size())) ==
                   1 &&
               static_cast<size_t>(written) == data.size();
    }

private:
    Context m_Context;
    std::array<unsigned char, EVP_MAX_IV_LENGTH> m_Iv{};
    bool m_Encrypt;
    bool m_Ready = false;
};

struct Message {
    Bytes from;  // What the work starts from: the wire bytes of the INVITE, the plaintext of an answer.
    Bytes to;    // What it must give.
    PeerCipher* cipher;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s CALLEE-KEY CALLER-KEY FOLDER\n", argv[0]);
        return 2;
    }
    const std::string folder = std::string(argv[3]) + "/";
    const std::unique_ptr<OSSL_PROVIDER, ProviderDeleter> legacy(OSSL_PROVIDER_load(nullptr, "legacy"));
    const std::unique_ptr<OSSL_PROVIDER, ProviderDeleter> standard(OSSL_PROVIDER_load(nullptr, "default"));
    const std::unique_ptr<EVP_CIPHER, MethodDeleter> method(EVP_CIPHER_fetch(nullptr, "BF-CBC", nullptr));
    if (!method) {
        std::fprintf(stderr, "OpenSSL has no BF-CBC\n");
        return 1;
    }
    PeerCipher calleeDeciphers(method.get(), argv[1], false);
    PeerCipher callerEnciphers(method.get(), argv[2], true);
    std::vector<Message> messages{
        {ReadBytes(folder + "invite.wire"), ReadBytes(folder + "invite.text"), &calleeDeciphers},
        {ReadBytes(folder + "trying.text"), ReadBytes(folder + "trying.wire"), &callerEnciphers},
        {ReadBytes(folder + "ok.text"), ReadBytes(folder + "ok.wire"), &callerEnciphers},
    };
    // A reference that does not make the bytes that crossed the wire would time other work.
    for (const auto& message : messages) {
        Bytes work = message.from;
        if (work.empty() || !message.cipher->Apply(work) || work != message.to) {
            std::fprintf(stderr, "the ciphering does not give the bytes of the wire\n");
            return 1;
        }
    }
    std::vector<Bytes> buffers;
    for (const auto& message : messages)
        buffers.push_back(message.from);
    std::vector<double> rounds;
    rounds.reserve(kRounds);
    bool sound = true;
    for (int round = 0; round < kRounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        for (int call = 0; call < kCallsPerRound; ++call) {
            // Each message is copied, as the SBC copies what it reads and what it sends, then ciphered in place.
            for (size_t i = 0; i < messages.size(); ++i) {
                std::copy(messages[i].from.begin(), messages[i].from.end(), buffers[i].begin());
                sound = messages[i].cipher->Apply(buffers[i]) && sound;
            }
        }
        rounds.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() /
                         kCallsPerRound);
    }
    if (!sound) return 1;
    std::nth_element(rounds.begin(), rounds.begin() + kRounds / 2, rounds.end());
    std::printf("microseconds %.3f\n", rounds[kRounds / 2]);
    return 0;
}
