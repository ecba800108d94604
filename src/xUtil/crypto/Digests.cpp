#include "xUtil/crypto/Digests.h"

#include <cmath>

#include "xUtil/text/Coding.h"

namespace ilumerio {

void MD5::Transform(State& state, const Block& block) {
    constexpr int kShifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};
    static const auto kSines = [] {
        std::array<uint32_t, 64> sines;
        for (int i = 0; i < 64; ++i)
            sines[i] = static_cast<uint32_t>(std::ldexp(std::abs(std::sin(i + 1)), 32));
        return sines;
    }();

    State work = state;
    for (size_t step = 0; step < 64; ++step) {
        const auto [a, b, c, d] = work;
        const size_t round = step / 16;
        const uint32_t mixes[] = {(b & c) | (~b & d), (d & b) | (~d & c), b ^ c ^ d, c ^ (b | ~d)};
        const size_t words[] = {step, 5 * step + 1, 3 * step + 5, 7 * step};
        const uint32_t sum = a + mixes[round] + kSines[step] + block[words[round] % 16];
        work = {d, b + std::rotl(sum, kShifts[round][step % 4]), b, c};
    }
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
