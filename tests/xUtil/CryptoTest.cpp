#include <gtest/gtest.h>

#include <random>
#include <thread>

#include "xUtil/ByteReader.h"
#include "xUtil/ByteWriter.h"
#include "xUtil/MersenneTwister.h"
#include "xUtil/crypto/Blowfish.h"
#include "xUtil/crypto/Digests.h"
#include "xUtil/crypto/Rijndael.h"
#include "xUtil/crypto/Wipe.h"
#include "xUtil/text/Coding.h"
#include "xUtil/text/Text.h"

namespace ilumerio {
namespace {

Bytes Hex(std::string_view text) {
    return HexDecode(ToUpper(text));
}

TEST(Blowfish, PublishedVectors) {
    constexpr uint64_t kChain = 0xFEDCBA9876543210;
    constexpr auto kLongKey = "0123456789ABCDEFF0E1D2C3B4A59687";
    constexpr auto kSentence = "37363534333231204E6F77206973207468652074696D6520";
    const struct {
        BlowfishMode mode;
        const char *key, *plain, *cipher;
    } vectors[] = {
        {BlowfishMode::Ecb, "0000000000000000", "0000000000000000", "4EF997456198DD78"},
        {BlowfishMode::Ecb, "FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
        {BlowfishMode::Ecb, "0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
        {BlowfishMode::Cbc, kLongKey, kSentence, "6B77B4D63006DEE605B156E27403979358DEB9E7154616D9"},
        {BlowfishMode::Cfb, kLongKey, kSentence, "E73214A2822139CAF26ECF6D2EB9E76E3DA3DE04D1517200"},
    };
    for (const auto& [mode, key, plain, cipher] : vectors) {
        const Blowfish blowfish(AsText(Hex(key)), kChain);
        Bytes data = Hex(plain);
        blowfish.Encrypt(data, mode);
        EXPECT_EQ(data, Hex(cipher));
        blowfish.Decrypt(data, mode);
        EXPECT_EQ(data, Hex(plain));
    }
}

/// The modes as they are defined, one block after the other.
Bytes EncryptedByDefinition(const Blowfish& blowfish, const Bytes& data, BlowfishMode mode, uint64_t chain) {
    ByteWriter writer;
    for (size_t offset = 0; offset < data.size(); offset += Blowfish::kBlockSize) {
        const uint64_t plain = ByteReader(std::span(data).subspan(offset, Blowfish::kBlockSize)).U64();
        const uint64_t cipher = mode == BlowfishMode::Cbc   ? blowfish.EncryptBlock(plain ^ chain)
                                : mode == BlowfishMode::Cfb ? plain ^ blowfish.EncryptBlock(chain)
                                                            : blowfish.EncryptBlock(plain);
        writer.U64(chain = cipher);
    }
    return writer.Take();
}

Bytes Counting(size_t size, int start) {
    Bytes bytes(size);
    for (uint8_t& byte : bytes)
        byte = static_cast<uint8_t>(start += 37);
    return bytes;
}

// Blocks are ciphered several at a time where the mode allows it; buffers of every length take each path.
TEST(Blowfish, LongBuffersAsTheModesDefineThem) {
    const Blowfish blowfish("a key of sixteen", 0x0102030405060708);
    for (const BlowfishMode mode : {BlowfishMode::Ecb, BlowfishMode::Cbc, BlowfishMode::Cfb}) {
        for (const size_t size : {8, 32, 40, 88}) {
            const Bytes plain = Counting(size, static_cast<int>(size));
            Bytes data = plain;
            blowfish.Encrypt(data, mode);
            EXPECT_EQ(data, EncryptedByDefinition(blowfish, plain, mode, 0x0102030405060708)) << size;
            blowfish.Decrypt(data, mode);
            EXPECT_EQ(data, plain) << size;
        }
    }
}

// Deciphering goes several blocks at a time; against the chain taken block by block, on keys, chains and lengths drawn
// at random (with a fixed seed), so that every count of blocks left over after the lanes is met.
TEST(Blowfish, CbcDecipheringAsBlockByBlockOnRandomInput) {
    std::mt19937_64 random(28);
    const auto draw = [&](size_t least, size_t most) { return std::uniform_int_distribution(least, most)(random); };
    for (int round = 0; round < 200; ++round) {
        std::string key(draw(1, Blowfish::kMaxKeySize + 4), '\0');
        for (char& byte : key)
            byte = static_cast<char>(draw(0, 255));
        const uint64_t chain = random();
        const Blowfish blowfish(key, chain);
        Bytes data(draw(1, 67) * Blowfish::kBlockSize);
        for (uint8_t& byte : data)
            byte = static_cast<uint8_t>(draw(0, 255));

        ByteWriter expected;
        uint64_t before = chain;
        for (size_t offset = 0; offset < data.size(); offset += Blowfish::kBlockSize) {
            const uint64_t cipher = ByteReader(std::span(data).subspan(offset, Blowfish::kBlockSize)).U64();
            expected.U64(blowfish.DecryptBlock(cipher) ^ before);
            before = cipher;
        }
        const Bytes ciphertext = data;
        blowfish.Decrypt(data, BlowfishMode::Cbc);
        ASSERT_EQ(data, expected.Take()) << "round " << round << ", " << data.size() << " bytes";
        blowfish.Encrypt(data, BlowfishMode::Cbc);
        ASSERT_EQ(data, ciphertext) << "round " << round;
    }
}

TEST(Blowfish, EncryptEachAsEncryptOfEach) {
    const Blowfish blowfish("another key", 0x1122334455667788);
    // Four chains go side by side, and one, two or three are left over.
    constexpr std::array<size_t, 7> kSizes{88, 88, 40, 88, 8, 96, 16};
    for (const size_t count : {5, 6, 7}) {
        for (const BlowfishMode mode : {BlowfishMode::Ecb, BlowfishMode::Cbc, BlowfishMode::Cfb}) {
            std::vector<Bytes> buffers, expected;
            for (const size_t size : std::span(kSizes).first(count)) {
                buffers.push_back(Counting(size, static_cast<int>(buffers.size())));
                blowfish.Encrypt(expected.emplace_back(buffers.back()), mode);
            }
            const std::vector<std::span<uint8_t>> spans(buffers.begin(), buffers.end());
            blowfish.EncryptEach(spans, mode);
            EXPECT_EQ(buffers, expected) << count;
        }
    }
    std::vector<Bytes> buffers{Bytes(16, 1), Bytes(16, 2), Bytes(16, 3), Bytes(12)};
    const std::vector<std::span<uint8_t>> spans(buffers.begin(), buffers.end());
    EXPECT_THROW(blowfish.EncryptEach(spans, BlowfishMode::Cbc), std::invalid_argument);
    EXPECT_EQ(buffers[0], Bytes(16, 1));
}

TEST(Blowfish, EncryptEachUnderItsOwnKeyAsEncryptOfEach) {
    std::vector<std::unique_ptr<Blowfish>> owned;
    std::vector<const Blowfish*> ciphers;
    for (int i = 0; i < 9; ++i)
        ciphers.push_back(owned.emplace_back(std::make_unique<Blowfish>("key " + std::to_string(i), i * 0x0101)).get());
    // Up to two groups of four side by side, with one to three left over, and chains of unequal lengths, short ones
    // and ones long enough that the keys' tables are copied next to each other; each key its own, and one key for
    // all, as a message's copies are.
    std::vector<const Blowfish*> oneKey(ciphers.size(), ciphers[3]);
    for (const std::vector<const Blowfish*>* keys : {&ciphers, &oneKey}) {
        for (const size_t longer : {0, 64 * 8}) {
            for (size_t count = 1; count <= keys->size(); ++count) {
                std::vector<Bytes> buffers, expected;
                for (size_t i = 0; i < count; ++i) {
                    buffers.push_back(Counting(longer + 8 * (1 + (i * 7) % 12), static_cast<int>(i)));
                    (*keys)[i]->Encrypt(expected.emplace_back(buffers.back()), BlowfishMode::Cbc);
                }
                const std::vector<std::span<uint8_t>> spans(buffers.begin(), buffers.end());
                Blowfish::EncryptEach(std::span(*keys).first(count), spans);
                EXPECT_EQ(buffers, expected) << count << ", " << longer << (keys == &oneKey ? " under one key" : "");
            }
        }
    }
    std::vector<Bytes> buffers{Bytes(16, 1), Bytes(12)};
    const std::vector<std::span<uint8_t>> spans(buffers.begin(), buffers.end());
    EXPECT_THROW(Blowfish::EncryptEach(std::span(ciphers).first(2), spans), std::invalid_argument);
    EXPECT_THROW(Blowfish::EncryptEach(std::span(ciphers).first(3), spans), std::invalid_argument);
    EXPECT_EQ(buffers[0], Bytes(16, 1));
}

TEST(Blowfish, SchedulesMakeEachKeyAsAlone) {
    // Keys of the length that the wire uses (the peers' and the relay's are 16 bytes), the shortest, the longest, one
    // cut to it, and bytes above 127; then more, so that each count of keys scheduled side by side is met.
    const std::vector<std::string> table{"0123456789abcdef",
                                         "k",
                                         std::string(56, '\x9c'),
                                         "relay key of 16.",
                                         std::string(60, 'x') + "cut",
                                         "\xff\x80\x01 above 127",
                                         "d41d8cd98f00b204"};
    // Six and seven keys are scheduled on this thread alone, four side by side and then two or three; 301 are shared
    // out between up to four threads 16 at a time, the last 13 no multiple of four, so that one is left alone.
    for (const size_t count : {6, 7, 301}) {
        std::vector<std::string> keys(table.begin(), table.begin() + std::min(count, table.size()));
        while (keys.size() < count)
            keys.push_back("key " + std::to_string(keys.size()));
        Blowfish::Schedules schedules(keys, 7);
        for (size_t i = 0; i < keys.size(); ++i) {
            const std::unique_ptr<Blowfish> cipher = schedules.Take(i);
            ASSERT_TRUE(cipher) << keys[i];
            const Blowfish alone(keys[i], 7);
            // 4 KiB look each S-box up some 8,000 times, so that a word of the tables that differs shows.
            Bytes made = Counting(4096, static_cast<int>(i)), expected = made;
            cipher->Encrypt(made, BlowfishMode::Cbc);
            alone.Encrypt(expected, BlowfishMode::Cbc);
            ASSERT_EQ(made, expected) << count << " keys, " << i;
            cipher->Decrypt(made, BlowfishMode::Cbc);
            ASSERT_EQ(made, Counting(4096, static_cast<int>(i))) << count << " keys, " << i;
        }
    }
}

TEST(Blowfish, SchedulesAreTakenInAnyOrderByAnyThreadOnce) {
    std::vector<std::string> keys;
    for (size_t i = 0; i < 300; ++i)
        keys.push_back("key " + std::to_string(i));
    const auto matches = [&](const std::unique_ptr<Blowfish>& cipher, size_t i) {
        return cipher && cipher->EncryptBlock(i) == Blowfish(keys[i]).EncryptBlock(i);
    };
    {
        Blowfish::Schedules schedules(keys);
        ASSERT_EQ(schedules.size(), keys.size());
        // From the end while another thread takes from the start: each waits for or does the few of its key.
        std::vector<std::unique_ptr<Blowfish>> ciphers(keys.size());
        std::thread forwards([&] {
            for (size_t i = 0; i < keys.size(); i += 2)
                ciphers[i] = schedules.Take(i);
        });
        for (size_t i = keys.size() - 1; i < keys.size(); i -= 2)
            ciphers[i] = schedules.Take(i);
        forwards.join();
        for (size_t i = 0; i < keys.size(); ++i)
            ASSERT_TRUE(matches(ciphers[i], i)) << i;
        EXPECT_EQ(schedules.Take(5), nullptr);
        EXPECT_EQ(schedules.Take(keys.size()), nullptr);
    }
    {
        // Takers that meet on the same few, once all are claimed, may each make them: each key is still given once,
        // by whichever finished first or by the taker's own.
        Blowfish::Schedules schedules(keys);
        std::vector<std::unique_ptr<Blowfish>> ciphers(keys.size());
        std::vector<std::jthread> takers;
        for (size_t taker = 0; taker < 3; ++taker) {
            takers.emplace_back([&, taker] {
                for (size_t i = keys.size() - 1 - taker; i < keys.size(); i -= 3)
                    ciphers[i] = schedules.Take(i);
            });
        }
        takers.clear();
        for (size_t i = 0; i < keys.size(); ++i)
            ASSERT_TRUE(matches(ciphers[i], i)) << i;
        // With all made, its threads end, so that it can be left without waiting for them.
        while (!schedules.Finished())
            std::this_thread::yield();
    }
    {
        // Left before most are taken, it stops its threads without finishing the rest.
        Blowfish::Schedules schedules(keys);
        EXPECT_TRUE(matches(schedules.Take(200), 200));
    }
    EXPECT_THROW(Blowfish::Schedules(std::vector<std::string>{"a", ""}), std::invalid_argument);
}

TEST(Blowfish, Sizes) {
    EXPECT_EQ(Blowfish(std::string(56, 'k') + "more").EncryptBlock(1), Blowfish(std::string(56, 'k')).EncryptBlock(1));
    EXPECT_THROW(Blowfish(""), std::invalid_argument);
    for (Bytes data : {Bytes(), Bytes(12)})
        EXPECT_THROW(Blowfish("k").Encrypt(data, BlowfishMode::Cbc), std::invalid_argument);
}

TEST(Rijndael, PublishedVectors) {
    constexpr auto kBlock = "00112233445566778899aabbccddeeff";
    const struct {
        const char *key, *plain, *cipher;
    } vectors[] = {
        {"000102030405060708090a0b0c0d0e0f", kBlock, "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {"000102030405060708090a0b0c0d0e0f1011121314151617", kBlock, "dda97ca4864cdfe06eaf70a0ec0d7191"},
        {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", kBlock,
         "8ea2b7ca516745bfeafc49904b496089"},
        {"2b7e151628aed2a6abf7158809cf4f3c762e7160f38b4da56a784d9045190cfe",
         "3243f6a8885a308d313198a2e03707344a4093822299f31d0082efa98ec4e6c8",
         "a49406115dfb30a40418aafa4869b7c6a886ff31602a7dd19c889dc64f7e4e7a"},
    };
    for (const auto& [key, plain, cipher] : vectors) {
        Bytes block = Hex(plain);
        Rijndael rijndael;
        EXPECT_THROW(rijndael.EncryptBlock(block), std::invalid_argument);
        rijndael.MakeKey(Hex(key), block.size());
        rijndael.EncryptBlock(block);
        EXPECT_EQ(HexEncode(block), cipher);
        rijndael.DecryptBlock(block);
        EXPECT_EQ(HexEncode(block), plain);
    }
}

TEST(Rijndael, ConfigValuesOfAnyLengthComeBackWhole) {
    const std::string key(31, 'k');
    for (const auto& [length, storedLength] : {std::pair{0, 64u}, {5, 64u}, {32, 64u}, {33, 128u}, {70, 192u}}) {
        const std::string value(length, 'p');
        const std::string stored = EncryptConfigValue(value, key);
        EXPECT_EQ(stored.size(), storedLength);
        EXPECT_EQ(DecryptConfigValue(stored, key), value);
        EXPECT_NE(DecryptConfigValue(stored, "another key"), value);
    }
}

/// The digest as the standard writes it out: the text, 0x80, zeros up to 8 bytes short of a whole block and the length
/// in bits, each block transformed in turn from the initial state.
template <typename Digest, std::endian Order>
std::string ByTheStandard(ByteView text, typename Digest::State state) {
    constexpr bool kBig = Order == std::endian::big;
    ByteWriter padded;
    padded.Append(text).U8(0x80);
    while (padded.Size() % 64 != 56)
        padded.U8(0);
    kBig ? padded.U64(text.size() * 8) : padded.U64Le(text.size() * 8);
    for (ByteReader reader(padded.View()); reader.Remaining() != 0;) {
        typename Digest::Block block;
        for (uint32_t& word : block)
            word = kBig ? reader.U32() : reader.U32Le();
        Digest::Transform(state, block);
    }
    ByteWriter digest;
    for (const uint32_t word : state)
        kBig ? digest.U32(word) : digest.U32Le(word);
    return HexEncode(digest.View());
}

TEST(Digests, PublishedVectors) {
    constexpr auto kTwoBlocks = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    EXPECT_EQ(Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Md5Hex8("abc"), "90015098");
    EXPECT_EQ(Md5Hex("12345678901234567890123456789012345678901234567890123456789012345678901234567890"),
              "57edf4a22be3c955ac49da2e2107b67a");
    EXPECT_EQ(HexEncode(SHA1Digest::Digest(AsBytes("abc"))), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(HexEncode(SHA1Digest::Digest(AsBytes(kTwoBlocks))), "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
    // The length no longer fits the last block of the text, so the padding takes one more.
    EXPECT_EQ(Md5Hex("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"),
              "d174ab98d277d9f5a5611c2c9f419d9f");
}

TEST(Digests, TextGivenInPiecesDigestsAsWhole) {
    std::string text(200, 0);
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char>('a' + i % 26);
    // Pieces that end inside a block, on its end, and across it; lengths around the ones at which padding changes.
    for (const size_t length : {0u, 1u, 55u, 56u, 63u, 64u, 65u, 119u, 120u, 128u, 200u}) {
        const std::string_view whole(text.data(), length);
        for (const size_t piece : {1u, 7u, 63u, 64u, 100u}) {
            MD5 md5;
            SHA1Digest sha1;
            for (size_t at = 0; at < length; at += piece) {
                md5.Update(AsBytes(whole.substr(at, piece)));
                sha1.Update(AsBytes(whole.substr(at, piece)));
            }
            EXPECT_EQ(md5.Final(), MD5::Digest(AsBytes(whole))) << length << " in pieces of " << piece;
            EXPECT_EQ(sha1.Final(), SHA1Digest::Digest(AsBytes(whole))) << length << " in pieces of " << piece;
        }
    }
}

TEST(Digests, CloseEveryLengthAsTheStandardPads) {
    // Every place in a block where a text may end: the length fits after it, just fits, or needs a block more.
    const Bytes text = Counting(200, 1);
    for (size_t length = 0; length <= text.size(); ++length) {
        const ByteView part = ByteView(text).first(length);
        ASSERT_EQ(HexEncode(MD5::Digest(part)),
                  (ByTheStandard<MD5, std::endian::little>(part, {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476})))
            << length;
        ASSERT_EQ(HexEncode(SHA1Digest::Digest(part)),
                  (ByTheStandard<SHA1Digest, std::endian::big>(
                      part, {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0})))
            << length;
    }
}

// The whole room is cleared: a short key lives inside the string, and a text that shrank keeps its old tail.
TEST(Wipe, ClearsAllTheRoomAndKeepsIt) {
    const struct {
        const char* what;
        std::string held;
        size_t keptTo;  ///< What is left of `held` when it is wiped.
    } cases[] = {
        {"a short key", "dGVzdGtleQ", std::string::npos},
        {"a long key", "WVNaRUZ4dGVzdGtleXRlc3RrZXl0ZXN0a2V5dGVzdA", std::string::npos},
        {"a text cut short", "a=crypto:1 AES_CM_128_HMAC_SHA1_80 inline:WVNaRUZ4dGVzdGtleXRlc3RrZXl0ZXN0", 9},
    };
    for (const auto& [what, held, keptTo] : cases) {
        std::string secret = held;
        if (keptTo != std::string::npos) secret.resize(keptTo);
        const char* room = secret.data();
        const size_t size = secret.capacity();
        Wipe(secret);
        EXPECT_TRUE(secret.empty()) << what;
        EXPECT_EQ(secret.data(), room) << what << ": the room was given up";
        EXPECT_EQ(std::string_view(room, size), std::string(size, '\0')) << what;
    }
}

TEST(MersenneTwister, IsMt19937AndKeepsToItsLimit) {
    EXPECT_EQ(MersenneTwister(5489).NextUInt32(), 3499211612u);
    EXPECT_NE(MersenneTwister().NextUInt32(), MersenneTwister().NextUInt32());
    MersenneTwister twister(1);
    std::set<uint32_t> seen;
    for (int i = 0; i < 500; ++i)
        seen.insert(twister.RandomUpTo(6));
    EXPECT_EQ(seen, (std::set<uint32_t>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(twister.RandomUpTo(0), 0u);
}

}  // namespace
}  // namespace ilumerio
