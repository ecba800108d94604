#include "xUtil/crypto/Blowfish.h"

#include <endian.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/system/ThisThread.h"

namespace ilumerio {
namespace {

/// Blocks that do not depend on each other are worked on this many at a time, so that the processor overlaps
/// their table look-ups, which one block's rounds must wait for one after the other.
constexpr size_t kLanes = 4;
/// Key schedules side by side: each has its own tables, which are also written as the schedule goes.
constexpr size_t kScheduleLanes = 4;
/// Key schedules are shared out between at most this many threads, and a thread is worth starting for this many.
constexpr size_t kMaxScheduleThreads = 4;
constexpr size_t kMinKeysPerThread = 64;
constexpr char kScheduleThreadName[] = "Key schedules";
/// Chains under different keys shorter than this go side by side with each lane's tables where they are.
constexpr size_t kBlocksWorthCopyingTables = 48;
/// What a thread claims at a time: whole groups of lanes, each given to the takers as soon as it is made.
constexpr size_t kKeysATurn = 4 * kLanes;

void CheckSize(std::span<const uint8_t> data) {
    if (data.empty() || data.size() % Blowfish::kBlockSize != 0) throw std::invalid_argument("Blowfish data size");
}

uint64_t LoadBlock(const uint8_t* bytes) {
    uint64_t block;
    std::memcpy(&block, bytes, sizeof block);
    return be64toh(block);
}

void StoreBlock(uint8_t* bytes, uint64_t block) {
    block = htobe64(block);
    std::memcpy(bytes, &block, sizeof block);
}

/// Replaces each big-endian block by what `transform` makes of it, one after the other.
template <typename Transform>
void TransformBlocks(std::span<uint8_t> data, Transform transform) {
    CheckSize(data);
    for (size_t offset = 0; offset < data.size(); offset += Blowfish::kBlockSize)
        StoreBlock(data.data() + offset, transform(LoadBlock(data.data() + offset)));
}

}  // namespace

Blowfish::Blowfish(std::string_view key, uint64_t initialChain) : m_InitialChain(initialChain) {
    StartSchedule(m_Tables, key);
    Schedule();
    std::reverse_copy(m_Tables.p.begin(), m_Tables.p.end(), m_ReversedP.begin());
}

Blowfish::Blowfish(const Tables& scheduled, uint64_t initialChain) : m_Tables(scheduled), m_InitialChain(initialChain) {
    std::reverse_copy(m_Tables.p.begin(), m_Tables.p.end(), m_ReversedP.begin());
}

void Blowfish::StartSchedule(Tables& tables, std::string_view key) {
    if (key.empty()) throw std::invalid_argument("Blowfish key size");
    tables = kDigitsOfPi;
    const ByteView bytes = AsBytes(key.substr(0, kMaxKeySize));
    size_t next = 0;
    for (uint32_t& word : tables.p) {
        for (int shift = 24; shift >= 0; shift -= 8)
            word ^= uint32_t{bytes[next++ % bytes.size()]} << shift;
    }
}

/// The key schedule enciphers a block again and again and writes each result over the next two words of the P-array
/// and then of the S-boxes.
void Blowfish::SetScheduled(Tables& tables, size_t word, uint32_t left, uint32_t right) {
    uint32_t* const words = word < tables.p.size() ? &tables.p[word] : &tables.s[word - tables.p.size()];
    words[0] = left;
    words[1] = right;
}

Blowfish::Schedules::Schedules(std::span<const std::string> keys, uint64_t initialChain)
    : m_Keys(keys.begin(), keys.end()), m_InitialChain(initialChain), m_Ciphers(keys.size()) {
    if (std::ranges::any_of(keys, &std::string::empty)) throw std::invalid_argument("Blowfish key size");
    m_Made = std::make_unique<std::atomic<Made>[]>((keys.size() + kScheduleLanes - 1) / kScheduleLanes);
    m_Given = std::make_unique<std::atomic<bool>[]>(keys.size());
    // A schedule is 521 blocks enciphered one after the other, and a long contact list has a thousand of them: they
    // are shared out between threads a few at a time, each thread taking the next few until none are left. On a busy
    // machine a thread may wait long for a processor, and then the others do its part instead of waiting for it.
    const size_t threads = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, kMaxScheduleThreads);
    const size_t share = std::max((keys.size() + threads - 1) / threads, kMinKeysPerThread);
    const size_t helperCount = keys.empty() ? 0 : (keys.size() + share - 1) / share - 1;
    m_Helpers.reserve(helperCount);
    for (size_t i = 0; i < helperCount; ++i) {
        m_Working.fetch_add(1, std::memory_order_relaxed);
        try {
            std::jthread& helper = m_Helpers.emplace_back([this] {
                while (ScheduleNext()) {
                }
                m_Working.fetch_sub(1, std::memory_order_release);
            });
            // Named apart from the thread that starts them, so that one can tell when a list's are all made.
            SetThreadName(helper.native_handle(), kScheduleThreadName);
        } catch (const std::system_error&) {
            m_Working.fetch_sub(1, std::memory_order_relaxed);
            break;  // Out of threads: those started and the takers do it all.
        }
    }
}

Blowfish::Schedules::~Schedules() {
    m_Stopping = true;
    m_Helpers.clear();  // Joins them.
}

bool Blowfish::Schedules::ScheduleNext() {
    const size_t first = m_Next.fetch_add(kKeysATurn, std::memory_order_relaxed);
    if (first >= m_Ciphers.size()) return false;
    const size_t end = std::min(first + kKeysATurn, m_Ciphers.size());
    for (size_t lane = first; lane < end && !m_Stopping.load(std::memory_order_relaxed); lane += kScheduleLanes) {
        // A taker that found this thread's few unmade may have made them itself meanwhile.
        if (m_Made[lane / kScheduleLanes].load(std::memory_order_relaxed) != Made::No) continue;
        std::array<std::unique_ptr<Blowfish>, kScheduleLanes> made;
        const size_t count = std::min(kScheduleLanes, end - lane);
        Schedule(std::span(m_Keys).subspan(lane, count), m_InitialChain, std::span(made).first(count));
        Publish(lane, std::span(made).first(count));
    }
    return true;
}

bool Blowfish::Schedules::Publish(size_t first, std::span<std::unique_ptr<Blowfish>> made) {
    std::atomic<Made>& state = m_Made[first / kScheduleLanes];
    Made unmade = Made::No;
    if (!state.compare_exchange_strong(unmade, Made::Publishing, std::memory_order_acquire)) return false;
    std::ranges::move(made, m_Ciphers.begin() + static_cast<ptrdiff_t>(first));
    state.store(Made::Yes, std::memory_order_release);
    return true;
}

std::unique_ptr<Blowfish> Blowfish::Schedules::Take(size_t index) {
    if (index >= m_Ciphers.size() || m_Given[index].exchange(true, std::memory_order_relaxed)) return nullptr;
    const std::atomic<Made>& state = m_Made[index / kScheduleLanes];
    // Meanwhile this thread does the next few not yet claimed.
    while (state.load(std::memory_order_acquire) != Made::Yes) {
        if (ScheduleNext()) continue;
        // All are claimed, and the thread that holds these few may be waiting for a processor: rather than wait
        // for it, this one makes them too, as many as the side-by-side rounds take at once, and the first to
        // finish gives them.
        const size_t first = index / kScheduleLanes * kScheduleLanes;
        std::array<std::unique_ptr<Blowfish>, kScheduleLanes> made;
        const auto own = std::span(made).first(std::min(kScheduleLanes, m_Ciphers.size() - first));
        Schedule(std::span(m_Keys).subspan(first, own.size()), m_InitialChain, own);
        if (!Publish(first, own)) return std::move(made[index - first]);
    }
    return std::move(m_Ciphers[index]);
}

void Blowfish::Schedule(std::span<const std::string> keys, uint64_t initialChain,
                        std::span<std::unique_ptr<Blowfish>> ciphers) {
    const auto run = [&]<size_t kCount>(std::integral_constant<size_t, kCount>) {
        // On the stack, next to each other, the lanes' tables are reached from one pointer.
        std::array<Tables, kCount> tables;
        for (size_t i = 0; i < kCount; ++i)
            StartSchedule(tables[i], keys[i]);
        ScheduleSideBySide(tables);
        for (size_t i = 0; i < kCount; ++i)
            ciphers[i].reset(new Blowfish(tables[i], initialChain));
        keys = keys.subspan(kCount);
        ciphers = ciphers.subspan(kCount);
    };
    while (keys.size() >= kScheduleLanes)
        run(std::integral_constant<size_t, kScheduleLanes>());
    // Fewer still go faster side by side, but one goes alone.
    [&]<size_t... kFewer>(std::index_sequence<kFewer...>) {
        ((keys.size() == kFewer + 2 ? run(std::integral_constant<size_t, kFewer + 2>()) : void()), ...);
    }(std::make_index_sequence<kScheduleLanes - 2>());
    if (keys.size() == 1) ciphers[0] = std::make_unique<Blowfish>(keys[0], initialChain);
}

template <size_t kCount>
void Blowfish::ScheduleSideBySide(std::array<Tables, kCount>& tables) {
    std::array<uint32_t, kCount> left{}, right{};
    for (size_t word = 0; word < kScheduledWords; word += 2) {
        EncryptSideBySide(tables, left, right);
        for (size_t i = 0; i < kCount; ++i)
            SetScheduled(tables[i], word, left[i], right[i]);
    }
}

void Blowfish::Schedule() {
    uint64_t block = 0;
    for (size_t word = 0; word < kScheduledWords; word += 2) {
        block = EncryptBlock(block);
        SetScheduled(m_Tables, word, static_cast<uint32_t>(block >> 32), static_cast<uint32_t>(block));
    }
}

/// The half is widened once, so that its bytes index the S-boxes as they stand and each look-up folds into the add or
/// xor that takes it; indexed in 32 bits, the third box's offset was added to its byte apart.
inline uint32_t Blowfish::F(const std::array<uint32_t, 4 * 256>& boxes, uint32_t half) {
    const uint32_t* s = boxes.data();
    const uint64_t x = half;
    return ((s[x >> 24] + s[256 + (x >> 16 & 0xFF)]) ^ s[512 + (x >> 8 & 0xFF)]) + s[768 + (x & 0xFF)];
}

/// Deciphering is enciphering with the P-array reversed.
template <size_t kCount>
inline std::array<uint64_t, kCount> Blowfish::Crypt(const PArray& p, std::array<uint64_t, kCount> blocks) const {
    std::array<uint32_t, kCount> left, right;
#pragma GCC unroll 4
    for (size_t i = 0; i < kCount; ++i) {
        left[i] = static_cast<uint32_t>(blocks[i] >> 32) ^ p[0];
        right[i] = static_cast<uint32_t>(blocks[i]);
    }
#pragma GCC unroll 8
    for (size_t round = 1; round < kRounds; round += 2) {
#pragma GCC unroll 4
        for (size_t i = 0; i < kCount; ++i)
            right[i] = (right[i] ^ p[round]) ^ F(m_Tables.s, left[i]);
#pragma GCC unroll 4
        for (size_t i = 0; i < kCount; ++i)
            left[i] = (left[i] ^ p[round + 1]) ^ F(m_Tables.s, right[i]);
    }
#pragma GCC unroll 4
    for (size_t i = 0; i < kCount; ++i)
        blocks[i] = uint64_t{right[i] ^ p[kRounds + 1]} << 32 | left[i];
    return blocks;
}

/// As `Crypt` forwards, with each block's own tables.
template <size_t kCount, typename Lane>
inline void Blowfish::EncryptSideBySide(const std::array<Lane, kCount>& tables, std::array<uint32_t, kCount>& left,
                                        std::array<uint32_t, kCount>& right) {
#pragma GCC unroll 8
    for (size_t i = 0; i < kCount; ++i)
        left[i] ^= Of(tables[i]).p[0];
#pragma GCC unroll 8
    for (size_t round = 1; round < kRounds; round += 2) {
#pragma GCC unroll 8
        for (size_t i = 0; i < kCount; ++i)
            right[i] ^= Of(tables[i]).p[round] ^ F(Of(tables[i]).s, left[i]);
#pragma GCC unroll 8
        for (size_t i = 0; i < kCount; ++i)
            left[i] ^= Of(tables[i]).p[round + 1] ^ F(Of(tables[i]).s, right[i]);
    }
#pragma GCC unroll 8
    for (size_t i = 0; i < kCount; ++i) {
        const uint32_t high = right[i] ^ Of(tables[i]).p[kRounds + 1];
        right[i] = left[i];
        left[i] = high;
    }
}

template <size_t kCount, typename Lane>
inline std::array<uint64_t, kCount> Blowfish::EncryptSideBySide(const std::array<Lane, kCount>& tables,
                                                                std::array<uint64_t, kCount> blocks) {
    std::array<uint32_t, kCount> left, right;
#pragma GCC unroll 8
    for (size_t i = 0; i < kCount; ++i) {
        left[i] = static_cast<uint32_t>(blocks[i] >> 32);
        right[i] = static_cast<uint32_t>(blocks[i]);
    }
    EncryptSideBySide(tables, left, right);
#pragma GCC unroll 8
    for (size_t i = 0; i < kCount; ++i)
        blocks[i] = uint64_t{left[i]} << 32 | right[i];
    return blocks;
}

uint64_t Blowfish::EncryptBlock(uint64_t block) const {
    return Crypt(m_Tables.p, std::array{block})[0];
}

uint64_t Blowfish::DecryptBlock(uint64_t block) const {
    return Crypt(m_ReversedP, std::array{block})[0];
}

/// For the modes whose blocks can be ciphered independently. `split`(the block before as it came, the block) gives
/// what is ciphered and what the result is then combined with.
template <typename Split>
void Blowfish::CryptInLanes(const PArray& p, std::span<uint8_t> data, Split split) const {
    CheckSize(data);
    uint64_t before = m_InitialChain;
    const auto run = [&]<size_t kCount>(uint8_t* bytes, std::integral_constant<size_t, kCount>) {
        std::array<uint64_t, kCount> inputs, masks;
#pragma GCC unroll 4
        for (size_t i = 0; i < kCount; ++i) {
            const uint64_t block = LoadBlock(bytes + i * kBlockSize);
            std::tie(inputs[i], masks[i]) = split(before, block);
            before = block;
        }
        inputs = Crypt(p, inputs);
#pragma GCC unroll 4
        for (size_t i = 0; i < kCount; ++i)
            StoreBlock(bytes + i * kBlockSize, inputs[i] ^ masks[i]);
    };
    uint8_t* bytes = data.data();
    for (uint8_t* const end = bytes + data.size() / (kLanes * kBlockSize) * (kLanes * kBlockSize); bytes != end;
         bytes += kLanes * kBlockSize) {
        run(bytes, std::integral_constant<size_t, kLanes>());
    }
    for (; bytes != data.data() + data.size(); bytes += kBlockSize)
        run(bytes, std::integral_constant<size_t, 1>());
}

void Blowfish::Encrypt(std::span<uint8_t> data, BlowfishMode mode) const {
    uint64_t chain = m_InitialChain;
    if (mode == BlowfishMode::Cbc) {
        // Each block waits for the one before: the chain is kept in the halves that the rounds work on, so that
        // neither their joining into a block nor its splitting again lies on that wait.
        CheckSize(data);
        const PArray& p = m_Tables.p;
        auto left = static_cast<uint32_t>(chain >> 32), right = static_cast<uint32_t>(chain);
        for (size_t offset = 0; offset < data.size(); offset += kBlockSize) {
            const uint64_t plain = LoadBlock(data.data() + offset);
            left ^= static_cast<uint32_t>(plain >> 32) ^ p[0];
            right ^= static_cast<uint32_t>(plain);
#pragma GCC unroll 8
            for (size_t round = 1; round < kRounds; round += 2) {
                right ^= p[round] ^ F(m_Tables.s, left);
                left ^= p[round + 1] ^ F(m_Tables.s, right);
            }
            std::swap(left, right);
            left ^= p[kRounds + 1];
            StoreBlock(data.data() + offset, uint64_t{left} << 32 | right);
        }
    } else if (mode == BlowfishMode::Cfb) {
        TransformBlocks(data, [&](uint64_t plain) { return chain = plain ^ EncryptBlock(chain); });
    } else {
        CryptInLanes(m_Tables.p, data, [](uint64_t, uint64_t plain) { return std::pair{plain, uint64_t{0}}; });
    }
}

template <size_t kCount, typename Rounds>
void Blowfish::EncryptChains(const std::array<const Blowfish*, kCount>& ciphers, const std::span<uint8_t>* buffers,
                             Rounds rounds) {
    size_t common = buffers[0].size();
    for (size_t i = 1; i < kCount; ++i)
        common = std::min(common, buffers[i].size());
    std::array<uint64_t, kCount> chains;
    for (size_t i = 0; i < kCount; ++i)
        chains[i] = ciphers[i]->m_InitialChain;
    for (size_t offset = 0; offset < common; offset += kBlockSize) {
#pragma GCC unroll 4
        for (size_t i = 0; i < kCount; ++i)
            chains[i] ^= LoadBlock(buffers[i].data() + offset);
        chains = rounds(chains);
#pragma GCC unroll 4
        for (size_t i = 0; i < kCount; ++i)
            StoreBlock(buffers[i].data() + offset, chains[i]);
    }
    for (size_t i = 0; i < kCount; ++i) {
        for (size_t offset = common; offset < buffers[i].size(); offset += kBlockSize) {
            uint8_t* const block = buffers[i].data() + offset;
            StoreBlock(block, chains[i] = ciphers[i]->EncryptBlock(LoadBlock(block) ^ chains[i]));
        }
    }
}

template <size_t kCount>
void Blowfish::EncryptChainsUnderOwnKey(const std::span<uint8_t>* buffers) const {
    std::array<const Blowfish*, kCount> lanes;
    lanes.fill(this);
    EncryptChains(lanes, buffers, [this](const auto& blocks) { return Crypt(m_Tables.p, blocks); });
}

template <size_t kCount>
void Blowfish::EncryptOwnChains(const Blowfish* const* ciphers, const std::span<uint8_t>* buffers) {
    std::array<const Blowfish*, kCount> lanes;
    std::copy_n(ciphers, kCount, lanes.begin());
    // Under one key, as for the copies of one message, its tables are read without a pointer for each lane.
    if (std::all_of(lanes.begin() + 1, lanes.end(), [&](const Blowfish* cipher) { return cipher == lanes[0]; })) {
        ciphers[0]->EncryptChainsUnderOwnKey<kCount>(buffers);
    } else {
        // Copied next to each other, as a key schedule makes them, the tables are reached from one pointer; the copy
        // of some 4 KB each pays only on chains of about 48 blocks or more, and costs three times the work on one.
        size_t common = buffers[0].size();
        for (size_t i = 1; i < kCount; ++i)
            common = std::min(common, buffers[i].size());
        if (common < kBlocksWorthCopyingTables * kBlockSize) {
            std::array<const Tables*, kCount> own;
            for (size_t i = 0; i < kCount; ++i)
                own[i] = &lanes[i]->m_Tables;
            return EncryptChains(lanes, buffers, [&](const auto& blocks) { return EncryptSideBySide(own, blocks); });
        }
        std::array<Tables, kCount> tables;
        for (size_t i = 0; i < kCount; ++i)
            tables[i] = lanes[i]->m_Tables;
        EncryptChains(lanes, buffers, [&](const auto& blocks) { return EncryptSideBySide(tables, blocks); });
    }
}

void Blowfish::EncryptEach(std::span<const std::span<uint8_t>> buffers, BlowfishMode mode) const {
    if (mode != BlowfishMode::Cbc) {
        for (const std::span<uint8_t> data : buffers)
            Encrypt(data, mode);
        return;
    }
    for (const std::span<uint8_t> data : buffers)
        CheckSize(data);
    static_assert(kLanes == 4);
    for (; buffers.size() >= kLanes; buffers = buffers.subspan(kLanes))
        EncryptChainsUnderOwnKey<kLanes>(buffers.data());
    // The chains left over still go faster side by side than one by one.
    if (buffers.size() == 3) EncryptChainsUnderOwnKey<3>(buffers.data());
    if (buffers.size() == 2) EncryptChainsUnderOwnKey<2>(buffers.data());
    if (buffers.size() == 1) Encrypt(buffers.front(), mode);
}

void Blowfish::EncryptEach(std::span<const Blowfish* const> ciphers, std::span<const std::span<uint8_t>> buffers) {
    if (ciphers.size() != buffers.size()) throw std::invalid_argument("Blowfish cipher count");
    for (const std::span<uint8_t> data : buffers)
        CheckSize(data);
    for (; buffers.size() >= kLanes; buffers = buffers.subspan(kLanes), ciphers = ciphers.subspan(kLanes))
        EncryptOwnChains<kLanes>(ciphers.data(), buffers.data());
    static_assert(kLanes == 4);
    if (buffers.size() == 3) EncryptOwnChains<3>(ciphers.data(), buffers.data());
    if (buffers.size() == 2) EncryptOwnChains<2>(ciphers.data(), buffers.data());
    if (buffers.size() == 1) ciphers.front()->Encrypt(buffers.front(), BlowfishMode::Cbc);
}

void Blowfish::Decrypt(std::span<uint8_t> data, BlowfishMode mode) const {
    if (mode == BlowfishMode::Cbc) {
        CryptInLanes(m_ReversedP, data, [](uint64_t before, uint64_t cipher) { return std::pair{cipher, before}; });
    } else if (mode == BlowfishMode::Cfb) {
        CryptInLanes(m_Tables.p, data, [](uint64_t before, uint64_t cipher) { return std::pair{before, cipher}; });
    } else {
        CryptInLanes(m_ReversedP, data, [](uint64_t, uint64_t cipher) { return std::pair{cipher, uint64_t{0}}; });
    }
}

}  // namespace ilumerio
