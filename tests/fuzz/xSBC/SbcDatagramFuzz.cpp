// What a UDP socket may receive: a peer's datagram, raw or soundly enciphered, a relay header, a reflector's reply.

#include <cstdlib>

#include "network/MaskSecrets.h"
#include "network/nat/RelayHeader.h"
#include "xSBC/SBC.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ilumerio;
    static SBC sbc({});
    // Runs once, in the order it needs: the parameters are set before the cipher is made from the
    // resulting encryption.
    static const Blowfish cipher = [] {
        sbc.SetParams("material", "me", true);
        sbc.AddPeer("bob", "", {});
        sbc.UpdatePeer({.buddy = "bob", .via = "private"}, true);
        return SbcCipher(sbc.Encryption());
    }();

    const ByteView input(data, size);
    Bytes sealed = ToBytes(input);
    // Padding for one byte more than the input leaves something to encipher even when the input is
    // empty.
    sealed.resize(Blowfish::PaddedSize(size + 1), ' ');
    SbcEncode(cipher, sealed);
    for (const ByteView datagram : {input, ByteView(sealed)}) {
        sbc.DecodeMessage(datagram, {0x0A000001, 5060});
        ReflectorReply::Decode(datagram.first(std::min(datagram.size(), RelayHeader::kSize)), cipher);
        // A header that decodes must encode to the bytes it came from. The datagram may go on
        // after it, so only its start is compared.
        if (const auto header = RelayHeader::Decode(datagram, cipher))
            if (!AsText(datagram).starts_with(AsText(header->Encode(cipher)))) std::abort();
    }
    // Masking may replace characters but must not change the length.
    if (MaskSecrets(AsText(input)).size() != size) std::abort();
    return 0;
}
