/*
 * Runs Blowfish in place over a packet, either in CBC mode over a copy of its first two blocks or
 * in ECB mode over all of it. Of the four calls only EncryptWhole can lengthen the packet.
 */
#include "xAudio/mediapath/stream/HeaderCipher.h"

#include "xAudio/mediapath/rtp/RtpPacket.h"

namespace ilumerio::HeaderCipher {
namespace {

// A 10-byte packet is followed by 6 zeros in the copy, and only its own 10 bytes are written back,
// so its size stays the same.
template <typename Transform>
void TransformFront(std::span<uint8_t> packet, Transform transform) {
    std::array<uint8_t, 2 * Blowfish::kBlockSize> front{};
    const size_t size = std::min(packet.size(), front.size());
    std::copy_n(packet.begin(), size, front.begin());
    transform(std::span<uint8_t>(front));
    std::copy_n(front.begin(), size, packet.begin());
}

}  // namespace

void Encrypt(const Blowfish& cipher, std::span<uint8_t> packet) {
    TransformFront(packet, [&](std::span<uint8_t> front) { cipher.Encrypt(front, BlowfishMode::Cbc); });
}

void Decrypt(const Blowfish& cipher, std::span<uint8_t> packet) {
    TransformFront(packet, [&](std::span<uint8_t> front) { cipher.Decrypt(front, BlowfishMode::Cbc); });
}

void EncryptWhole(const Blowfish& cipher, Bytes& packet) {
    // Done before encrypting, so that the padding bit and count are covered too: 45 bytes grow to
    // 48, with 3 in the last.
    if (const size_t padding = Blowfish::PaddedSize(packet.size()) - packet.size()) {
        packet.resize(packet.size() + padding);
        packet.front() |= RtpHeader::kPaddingBit;
        packet.back() = static_cast<uint8_t>(padding);
    }
    cipher.Encrypt(packet, BlowfishMode::Ecb);
}

void DecryptWhole(const Blowfish& cipher, std::span<uint8_t> packet) {
    if (!packet.empty() && packet.size() % Blowfish::kBlockSize == 0) cipher.Decrypt(packet, BlowfishMode::Ecb);
}

}  // namespace ilumerio::HeaderCipher
