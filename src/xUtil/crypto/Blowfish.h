#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "xUtil/Bytes.h"

namespace ilumerio {

enum class BlowfishMode { Ecb = 0, Cbc = 1, Cfb = 2 };

/// Blowfish over whole buffers, in place, without padding. The chain starts anew at every call, so an object never
/// changes and threads may share it. A key schedule costs as much as 4 KB of data: keep the object.
class Blowfish {
public:
    static constexpr size_t kBlockSize = 8;
    static constexpr size_t kMaxKeySize = 56;

    static constexpr size_t PaddedSize(size_t size) { return (size + kBlockSize - 1) / kBlockSize * kBlockSize; }

    /// The characters are the key bytes; only the first 56 count. Throws `std::invalid_argument` for an empty key.
    explicit Blowfish(std::string_view key, uint64_t initialChain = 0);

    class Schedules;

    // These throw `std::invalid_argument` unless the size is a positive multiple of 8.
    void Encrypt(std::span<uint8_t> data, BlowfishMode mode) const;
    void Decrypt(std::span<uint8_t> data, BlowfishMode mode) const;
    void Encrypt(std::string& data, BlowfishMode mode) const { Encrypt(Writable(data), mode); }
    void Decrypt(std::string& data, BlowfishMode mode) const { Decrypt(Writable(data), mode); }

    /// Enciphers each buffer as `Encrypt` does. Several CBC chains go faster together than one after the other; the
    /// buffers must thus not overlap.
    void EncryptEach(std::span<const std::span<uint8_t>> buffers, BlowfishMode mode) const;

    /// Enciphers each buffer in CBC as `ciphers[i]->Encrypt` does; the chains of different keys go side by side too.
    /// Throws `std::invalid_argument`, before enciphering any, for a size that `Encrypt` refuses or unequal counts. The
    /// buffers must not overlap.
    static void EncryptEach(std::span<const Blowfish* const> ciphers, std::span<const std::span<uint8_t>> buffers);

    // The left half is the high word.
    uint64_t EncryptBlock(uint64_t block) const;
    uint64_t DecryptBlock(uint64_t block) const;

private:
    static constexpr size_t kRounds = 16;
    static constexpr size_t kScheduledWords = kRounds + 2 + 4 * 256;

    using PArray = std::array<uint32_t, kRounds + 2>;
    struct Tables {
        PArray p;
        std::array<uint32_t, 4 * 256> s;
    };
    static const Tables kDigitsOfPi;

    static std::span<uint8_t> Writable(std::string& text) {
        return {reinterpret_cast<uint8_t*>(text.data()), text.size()};
    }
    /// Sets `tables` to where the key schedule of `key` starts: the digits of pi with the key mixed into the P-array.
    static void StartSchedule(Tables& tables, std::string_view key);
    /// With tables whose key schedule is complete.
    Blowfish(const Tables& scheduled, uint64_t initialChain);
    /// Completes the key schedule of each of `tables`, side by side.
    template <size_t kCount>
    static void ScheduleSideBySide(std::array<Tables, kCount>& tables);
    /// Enciphers each block under its own tables, held by value or by pointer. Next to each other, the tables of
    /// every lane are reached from one pointer, which leaves the registers to the blocks' halves.
    template <size_t kCount, typename Lane>
    static std::array<uint64_t, kCount> EncryptSideBySide(const std::array<Lane, kCount>& tables,
                                                          std::array<uint64_t, kCount> blocks);
    /// The same on blocks held as their halves, in place.
    template <size_t kCount, typename Lane>
    static void EncryptSideBySide(const std::array<Lane, kCount>& tables, std::array<uint32_t, kCount>& left,
                                  std::array<uint32_t, kCount>& right);
    static const Tables& Of(const Tables& tables) { return tables; }
    static const Tables& Of(const Tables* tables) { return *tables; }
    /// The ciphers of `keys`, each as the public constructor makes it.
    static void Schedule(std::span<const std::string> keys, uint64_t initialChain,
                         std::span<std::unique_ptr<Blowfish>> ciphers);
    static void SetScheduled(Tables& tables, size_t word, uint32_t left, uint32_t right);
    /// Completes the key schedule of this one alone.
    void Schedule();

    static uint32_t F(const std::array<uint32_t, 4 * 256>& s, uint32_t half);
    /// Enciphers `kCount` buffers in CBC, side by side, each under its own cipher.
    template <size_t kCount>
    static void EncryptOwnChains(const Blowfish* const* ciphers, const std::span<uint8_t>* buffers);
    /// Enciphers `kCount` buffers in CBC, side by side, all under this cipher.
    template <size_t kCount>
    void EncryptChainsUnderOwnKey(const std::span<uint8_t>* buffers) const;
    /// The CBC chains of `EncryptOwnChains` and `EncryptChainsUnderOwnKey`, each from its cipher's initial chain;
    /// `rounds` enciphers one block of every lane at once.
    template <size_t kCount, typename Rounds>
    static void EncryptChains(const std::array<const Blowfish*, kCount>& ciphers, const std::span<uint8_t>* buffers,
                              Rounds rounds);
    template <size_t kCount>
    std::array<uint64_t, kCount> Crypt(const PArray& p, std::array<uint64_t, kCount> blocks) const;
    template <typename Split>
    void CryptInLanes(const PArray& p, std::span<uint8_t> data, Split split) const;

    Tables m_Tables;
    PArray m_ReversedP;
    uint64_t m_InitialChain;
};

/// The ciphers of many keys that are needed one after the other: their key schedules are made on other threads in
/// the keys' order, a few at a time, while the caller starts using the first. `Take` never waits for another thread:
/// while the few of its key are not made, it makes the next ones not yet claimed, and once all are claimed, its own.
class Blowfish::Schedules {
public:
    /// Throws `std::invalid_argument` for an empty key, before any work starts.
    explicit Schedules(std::span<const std::string> keys, uint64_t initialChain = 0);
    /// Stops the threads, each after the few that it is working on.
    ~Schedules();
    Schedules(const Schedules&) = delete;
    Schedules& operator=(const Schedules&) = delete;

    size_t size() const { return m_Ciphers.size(); }
    /// Whether its threads are done, so that leaving it waits for none of them.
    bool Finished() const { return m_Working.load(std::memory_order_acquire) == 0; }

    /// The cipher of `keys[index]`, as the constructor of `Blowfish` makes it. Each is given once; null after that.
    /// Threads may take different ones at the same time.
    std::unique_ptr<Blowfish> Take(size_t index);

private:
    enum class Made : uint8_t { No, Publishing, Yes };

    /// Schedules the next few not yet claimed, but for those another thread has made; false when none were left.
    bool ScheduleNext();
    /// Gives `made`, the ciphers from key number `first` on, unless another thread has given them; false then.
    bool Publish(size_t first, std::span<std::unique_ptr<Blowfish>> made);

    const std::vector<std::string> m_Keys;
    const uint64_t m_InitialChain;
    std::vector<std::unique_ptr<Blowfish>> m_Ciphers;
    /// One for each few scheduled side by side: whether they are in `m_Ciphers`.
    std::unique_ptr<std::atomic<Made>[]> m_Made;
    std::unique_ptr<std::atomic<bool>[]> m_Given;
    std::atomic<size_t> m_Next = 0;
    std::atomic<bool> m_Stopping = false;
    std::atomic<size_t> m_Working = 0;  ///< Threads not yet done.
    std::vector<std::jthread> m_Helpers;
};

}  // namespace ilumerio
