#include "xUtil/crypto/Digests.h"

#include "xUtil/text/Coding.h"

namespace ilumerio {

namespace {

/// The whole part of 2^32 |sin(i + 1)| for each step i, written out so that the table is there before any code runs.
constexpr std::array<uint32_t, 64> kMd5Sines = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

/// The 16 steps of one of the four rounds. Each round has its own mix, word order and shifts, all known when it is
/// compiled: a step is then a handful of instructions, where choosing among the four at run time took several times
/// as many. Each contact's key is derived by a digest, so a long contact list runs many.
template <size_t Round>
void Md5Round(MD5::State& work, const MD5::Block& block) {
    constexpr int kShifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};
    auto [a, b, c, d] = work;
#pragma GCC unroll 16
    for (size_t i = 0; i < 16; ++i) {
        const size_t step = Round * 16 + i;
        uint32_t mix;
        size_t word;
        if constexpr (Round == 0) {
            mix = (b & c) | (~b & d);
            word = step;
        } else if constexpr (Round == 1) {
            mix = (d & b) | (~d & c);
            word = 5 * step + 1;
        } else if constexpr (Round == 2) {
            mix = b ^ c ^ d;
            word = 3 * step + 5;
        } else {
            mix = c ^ (b | ~d);
            word = 7 * step;
        }
        const uint32_t sum = a + mix + kMd5Sines[step] + block[word % 16];
        a = d;
        d = c;
        c = b;
        b += std::rotl(sum, kShifts[Round][i % 4]);
    }
    work = {a, b, c, d};
}

}  // namespace

void MD5::Transform(State& state, const Block& block) {
    State work = state;
    Md5Round<0>(work, block);
    Md5Round<1>(work, block);
    Md5Round<2>(work, block);
    Md5Round<3>(work, block);
    for (size_t i = 0; i < state.size(); ++i)
        state[i] += work[i];
}

std::string MD5::HexDigest(std::string_view text) {
    return HexEncode(Digest(AsBytes(text)));
}

void SHA1Digest::Transform(State& state, const Block& block) {
    constexpr uint32_t kConstants[] = {0x5A827999, 0x6ED9EBA1, 0x8F1BBCDC, 0xCA62C1D6};

    std::array<uint32_t, 80> w;
    std::ranges::copy(block, w.begin());
    for (size_t i = block.size(); i < w.size(); ++i)
        w[i] = std::rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);

    State work = state;
    for (size_t step = 0; step < w.size(); ++step) {
        const auto [a, b, c, d, e] = work;
        const size_t round = step / 20;
        const uint32_t mixes[] = {(b & c) | (~b & d), b ^ c ^ d, (b & c) | (b & d) | (c & d), b ^ c ^ d};
        work = {std::rotl(a, 5) + mixes[round] + e + kConstants[round] + w[step], a, std::rotl(b, 30), c, d};
    }
    for (size_t i = 0; i < state.size(); ++i)
        state[i] += work[i];
}

}  // namespace ilumerio
