#include "xUtil/text/Identifiers.h"

#include <pthread.h>

#include <algorithm>
#include <array>
#include <bit>
#include <span>

#include "platform/system/Random.h"
#include "xUtil/ByteReader.h"
#include "xUtil/text/Coding.h"

namespace ilumerio {
namespace {

/// Writes upper-case hex digits without leading zeros, padded with zeros to `width`, and returns where they end.
char* PutHex(char* out, uint32_t value, int width) {
    // Three ids go into every message: the digits are counted from the value's width, not found one by one.
    const int count = std::max(static_cast<int>(std::bit_width(value) + 3) / 4, width);
    for (int shift = 4 * (count - 1); shift >= 0; shift -= 4)
        *out++ = "0123456789ABCDEF"[value >> shift & 0xF];
    return out;
}

/// Random bytes for ids, drawn from the system a few hundred ids at a time rather than by a system call for each: a
/// list of contacts makes three ids for each contact that it announces us to. A process made by `fork` starts with a
/// copy of its parent's pool, so it empties its own before it could make its parent's next ids.
void FillIdBytes(std::span<uint8_t> bytes) {
    thread_local std::array<uint8_t, 4096> pool;
    thread_local size_t left = 0;
    [[maybe_unused]] static const int forking = pthread_atfork(nullptr, nullptr, [] { left = 0; });
    if (left < bytes.size()) {
        FillRandom(pool);
        left = pool.size();
    }
    std::copy_n(pool.end() - left, bytes.size(), bytes.begin());
    left -= bytes.size();
}

/// The longest id: up to 8 digits for the first four bytes, 4 for each of the next two pairs, 2 for each byte left, two
/// "_".
constexpr size_t kLongestId = 8 + 1 + 4 + 1 + 4 + 2 * (14 - 8);

/// Writes the id of the bytes at `text`, and returns where it ends.
char* PutUniqueId(char* text, const std::array<uint8_t, 14>& guid) {
    ByteReader reader(guid);
    char* end = PutHex(text, reader.U32(), 4);
    *end++ = '_';
    end = PutHex(end, reader.U16(), 3);
    *end++ = '_';
    end = PutHex(end, reader.U16(), 3);
    for (const uint8_t byte : reader.Rest())
        end = PutHex(end, byte, 1);
    return end;
}

std::array<uint8_t, 14> NewGuid() {
    std::array<uint8_t, 14> guid;
    FillIdBytes(guid);
    guid[6] = (guid[6] & 0x0F) | 0x40;  // Version 4
    guid[8] = (guid[8] & 0x3F) | 0x80;  // and variant 1 of RFC 4122.
    return guid;
}

}  // namespace

std::string MakeUniqueId() {
    return UniqueIdOf(NewGuid());
}

void AppendUniqueId(std::string& text) {
    std::array<char, kLongestId> id;
    text.append(id.data(), PutUniqueId(id.data(), NewGuid()));
}

std::string UniqueIdOf(const std::array<uint8_t, 14>& guid) {
    std::array<char, kLongestId> text;
    return {text.data(), PutUniqueId(text.data(), guid)};
}

std::string MakeSrtpInlineKey() {
    std::array<uint8_t, 30> key;
    FillRandom(key);
    // A peer may copy the decoded key as a C text.
    for (uint8_t& byte : key) {
        while (byte == 0)
            FillRandom({&byte, 1});
    }
    return Base64Encode(key);
}

}  // namespace ilumerio
