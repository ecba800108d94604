#include "xUtil/crypto/Digests.h"

#include <cmath>

#include "xUtil/text/Coding.h"

namespace ilumerio {

namespace {

const std::array<uint32_t, 64> kMd5Sines = [] {
    std::array<uint32_t, 64> sines;
    for (int i = 0; i < 64; ++i)
        sines[i] = static_cast<uint32_t>(std::ldexp(std::abs(std::sin(i + 1)), 32));
    return sines;
}();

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
