/*
 * Enciphers and deciphers single Rijndael blocks and, on top of that, turns configuration values
 * into hex text and back. `MakeKey` must come first: it expands the key into one run of round
 * keys, which the block methods then only read. The two config functions build their own cipher at
 * each call, with a 32-byte key and 32-byte blocks. Both substitution boxes are computed from the
 * field product when this is compiled.
 */
#include "xUtil/crypto/Rijndael.h"

#include <algorithm>
#include <array>
#include <bit>
#include <stdexcept>

#include "xUtil/text/Coding.h"
#include "xUtil/text/Text.h"

namespace ilumerio {
namespace {

using Box = std::array<uint8_t, 256>;
using Column = std::array<uint8_t, 4>;

/// The product in GF(2^8).
constexpr uint8_t Multiply(uint8_t a, uint8_t b) {
    uint8_t product = 0;
    // `a` doubles for each bit of `b`; a bit pushed out of the byte is folded back as 0x1B. So
    // 0x80 times 2 gives 0x1B.
    for (; b != 0; b >>= 1) {
        if (b & 1) product ^= a;
        a = static_cast<uint8_t>(a << 1 ^ (a & 0x80 ? 0x1B : 0));
    }
    return product;
}

constexpr Box kSBox = [] {
    constexpr uint8_t kGenerator = 3;
    constexpr uint8_t kGeneratorInverse = 0xF6;
    constexpr uint8_t kAffineConstant = 0x63;
    Box box{kAffineConstant};
    uint8_t value = 1;
    uint8_t inverse = 1;
    // Walks the powers of 3, which reach all 255 nonzero values, while `inverse` stays the
    // reciprocal of `value`. Zero has none, so the initializer sets its entry. For 1 the entry is
    // 0x1F ^ 0x63 = 0x7C.
    do {
        box[value] = kAffineConstant;
        for (int turn = 0; turn < 5; ++turn)
            box[value] ^= std::rotl(inverse, turn);
        value = Multiply(value, kGenerator);
        inverse = Multiply(inverse, kGeneratorInverse);
    } while (value != 1);
    return box;
}();

constexpr Box kInverseSBox = [] {
    Box box{};
    for (size_t i = 0; i < box.size(); ++i)
        box[kSBox[i]] = static_cast<uint8_t>(i);
    return box;
}();

void Substitute(std::span<uint8_t> bytes, const Box& box) {
    for (uint8_t& byte : bytes)
        byte = box[byte];
}

void ShiftRows(std::span<uint8_t> block, bool inverse) {
    const size_t columns = block.size() / 4;
    const Column offsets = columns == 8 ? Column{0, 1, 3, 4} : Column{0, 1, 2, 3};
    const Bytes before = ToBytes(block);
    for (size_t i = 0; i < block.size(); ++i) {
        // Bytes lie column by column, so `i % 4` is the row. In a 16-byte block, byte 1 comes from
        // byte 5, and in the inverse from byte 13.
        const size_t shift = inverse ? columns - offsets[i % 4] : offsets[i % 4];
        block[i] = before[(i + 4 * shift) % block.size()];
    }
}

void MixColumns(std::span<uint8_t> block, const Column& factors) {
    // Each result needs all four old bytes of its column, so they must outlive the overwriting.
    const Bytes before = ToBytes(block);
    for (size_t i = 0; i < block.size(); ++i) {
        block[i] = 0;
        for (size_t k = 0; k < 4; ++k)
            block[i] ^= Multiply(before[i / 4 * 4 + (i + k) % 4], factors[k]);
    }
}

bool IsValidSize(size_t size) {
    return size == 16 || size == 24 || size == 32;
}

constexpr size_t kConfigBlockSize = 32;

Rijndael ConfigCipher(std::string_view configurationKey) {
    Bytes key = ToBytes(configurationKey);
    // Cuts a longer key and fills a shorter one with zeros, so `MakeKey` accepts any length.
    key.resize(kConfigBlockSize);
    Rijndael cipher;
    cipher.MakeKey(key, kConfigBlockSize);
    return cipher;
}

/// Fills with zeros to whole blocks, one at least.
Bytes WholeBlocks(Bytes bytes) {
    // 33 bytes become 64, and none become 32.
    bytes.resize(std::max<size_t>(1, (bytes.size() + kConfigBlockSize - 1) / kConfigBlockSize) * kConfigBlockSize);
    return bytes;
}

}  // namespace

void Rijndael::MakeKey(ByteView key, size_t blockSize) {
    if (!IsValidSize(key.size()) || !IsValidSize(blockSize)) throw std::invalid_argument("Rijndael size");
    m_BlockSize = blockSize;
    // 10 rounds when key and block both have 16 bytes, 14 when either has 32.
    m_Rounds = 6 + std::max(key.size(), blockSize) / 4;
    m_RoundKeys = ToBytes(key);

    uint8_t roundConstant = 1;
    while (m_RoundKeys.size() < (m_Rounds + 1) * blockSize) {
        Column word;
        std::copy(m_RoundKeys.end() - 4, m_RoundKeys.end(), word.begin());
        if (const size_t position = m_RoundKeys.size() % key.size(); position == 0) {
            std::ranges::rotate(word, word.begin() + 1);
            Substitute(word, kSBox);
            word[0] ^= roundConstant;
            roundConstant = Multiply(roundConstant, 2);
        } else if (key.size() == 32 && position == 16) {
            Substitute(word, kSBox);
        }
        // The vector grows with each push, so the index moves along and each byte meets the one
        // exactly a key length before it.
        for (const uint8_t byte : word)
            m_RoundKeys.push_back(byte ^ m_RoundKeys[m_RoundKeys.size() - key.size()]);
    }
}

void Rijndael::CheckBlock(ByteView block) const {
    // Before `MakeKey` the block size is 0, which an empty block would match; the round count
    // catches that.
    if (m_Rounds == 0 || block.size() != m_BlockSize) throw std::invalid_argument("Rijndael block");
}

void Rijndael::AddRoundKey(std::span<uint8_t> block, size_t round) const {
    for (size_t i = 0; i < block.size(); ++i)
        block[i] ^= m_RoundKeys[round * m_BlockSize + i];
}

void Rijndael::EncryptBlock(std::span<uint8_t> block) const {
    CheckBlock(block);
    AddRoundKey(block, 0);
    for (size_t round = 1; round <= m_Rounds; ++round) {
        Substitute(block, kSBox);
        ShiftRows(block, false);
        if (round != m_Rounds) MixColumns(block, {2, 3, 1, 1});
        AddRoundKey(block, round);
    }
}

void Rijndael::DecryptBlock(std::span<uint8_t> block) const {
    CheckBlock(block);
    // Undoes the steps of `EncryptBlock` from last to first. Round key 0 stays for after the loop,
    // as it has no other steps.
    for (size_t round = m_Rounds; round >= 1; --round) {
        AddRoundKey(block, round);
        if (round != m_Rounds) MixColumns(block, {14, 11, 13, 9});
        ShiftRows(block, true);
        Substitute(block, kInverseSBox);
    }
    AddRoundKey(block, 0);
}

std::string EncryptConfigValue(std::string_view value, std::string_view configurationKey) {
    const Rijndael cipher = ConfigCipher(configurationKey);
    Bytes bytes = WholeBlocks(ToBytes(value));
    for (size_t i = 0; i < bytes.size(); i += kConfigBlockSize)
        cipher.EncryptBlock({&bytes[i], kConfigBlockSize});
    return ToUpper(HexEncode(bytes));
}

std::string DecryptConfigValue(std::string_view stored, std::string_view configurationKey) {
    const Rijndael cipher = ConfigCipher(configurationKey);
    Bytes bytes = HexDecode(stored);
    // Drops an incomplete last block: 70 bytes become 64. Less than one block is filled up
    // instead.
    if (bytes.size() > kConfigBlockSize) bytes.resize(bytes.size() / kConfigBlockSize * kConfigBlockSize);
    bytes = WholeBlocks(std::move(bytes));
    for (size_t i = 0; i < bytes.size(); i += kConfigBlockSize)
        cipher.DecryptBlock({&bytes[i], kConfigBlockSize});
    // The text ends at the first zero byte, which removes the fill; without one, all bytes count.
    return {bytes.begin(), std::ranges::find(bytes, 0)};
}

}  // namespace ilumerio
