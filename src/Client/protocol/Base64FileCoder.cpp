#include "Client/protocol/Base64FileCoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "platform/system/Files.h"
#include "xUtil/Bytes.h"

namespace ilumerio {
namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_/";
constexpr std::string_view kLineEnd = "%0D%0A";
constexpr std::string_view kPad = "%3D";
constexpr std::string_view kSlash = "%2F";
constexpr size_t kLineBytes = 57;
constexpr size_t kLongestLine = kLineBytes / 3 * 4 * kSlash.size() + kLineEnd.size();
constexpr size_t kLinesPerRead = 1024;

/// The URL-encoded text of twelve bits, one to six characters as they lie in memory, with their count in the last
/// byte. A whole word is written whatever the length, which saves a branch, and one load gives text and count.
constexpr auto kSpellings = [] {
    std::array<uint64_t, 1 << 12> spellings{};
    for (size_t bits = 0; bits < spellings.size(); ++bits) {
        std::array<char, 8> text{};
        uint8_t length = 0;
        for (const size_t value : {bits >> 6, bits & 0x3F}) {
            for (const char c : kAlphabet[value] == '/' ? kSlash : kAlphabet.substr(value, 1))
                text[length++] = c;
        }
        text.back() = static_cast<char>(length);
        spellings[bits] = std::bit_cast<uint64_t>(text);
    }
    return spellings;
}();

constexpr uint8_t kPadValue = 0x40;
constexpr uint8_t kSkipped = 0x80;

constexpr auto kValues = [] {
    std::array<uint8_t, 256> values{};
    values.fill(kSkipped);
    for (uint8_t value = 0; value < kAlphabet.size(); ++value)
        values[static_cast<uint8_t>(kAlphabet[value])] = value;
    values['+'] = values['_'];
    values['='] = kPadValue;
    return values;
}();

char* Spell(uint64_t twelveBits, char* out) {
    const uint64_t spelling = kSpellings[twelveBits];
    std::memcpy(out, &spelling, sizeof(spelling));
    return out + std::bit_cast<std::array<uint8_t, 8>>(spelling).back();
}

/// The bytes from `in` on as a big-endian number: six of them in the 48 low bits, and two more read and dropped.
uint64_t SixBytes(const uint8_t* in) {
    uint64_t bits;
    std::memcpy(&bits, in, sizeof(bits));
    if constexpr (std::endian::native == std::endian::little) bits = __builtin_bswap64(bits);
    return bits >> 16;
}

/// Returns the end of the text. It may scribble on a word beyond that.
char* EncodeLine(ByteView line, char* out) {
    const bool full = line.size() == kLineBytes;
    const uint8_t* in = line.data();
    // Six bytes at a time stop three short of the line's end, so that the eight read for them stay inside it.
    for (const uint8_t* const end = in + (line.size() >= 3 ? (line.size() - 3) / 6 * 6 : 0); in != end; in += 6) {
        const uint64_t bits = SixBytes(in);
        out = Spell(bits & 0xFFF, Spell(bits >> 12 & 0xFFF, Spell(bits >> 24 & 0xFFF, Spell(bits >> 36, out))));
    }
    line = line.subspan(static_cast<size_t>(in - line.data()));
    for (; line.size() >= 3; line = line.subspan(3)) {
        const uint32_t group = line[0] << 16 | line[1] << 8 | line[2];
        out = Spell(group & 0xFFF, Spell(group >> 12, out));
    }
    if (full) return std::ranges::copy(kLineEnd, out).out;
    if (line.empty()) return out;

    // The bits that are missing are spelt "A", which the padding replaces.
    const uint32_t group = line[0] << 16 | (line.size() == 2 ? line[1] << 8 : 0);
    const size_t pads = 3 - line.size();
    out = Spell(group & 0xFFF, Spell(group >> 12, out)) - pads;
    for (size_t i = 0; i < pads; ++i)
        out = std::ranges::copy(kPad, out).out;
    return out;
}

/// Fills the buffer unless the file ends first.
std::optional<ByteView> ReadBlock(const FileDescriptor& file, std::span<uint8_t> buffer) {
    size_t filled = 0;
    while (filled < buffer.size()) {
        const auto count = file.Read(buffer.subspan(filled));
        if (!count) return std::nullopt;
        if (*count == 0) break;
        filled += *count;
    }
    return buffer.first(filled);
}

/// Writes the three bytes of a group, and one more that the next group overwrites.
char* PutGroup(uint32_t group, char* out) {
    uint32_t word = group << 8;
    if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap32(word);
    std::memcpy(out, &word, sizeof(word));
    return out + 3;
}

/// Decodes a whole line of text and its line end, and returns where the next line starts; null, when the text there
/// is not such a line. Its bytes are checked together, once they have been written.
const uint8_t* DecodeLine(const uint8_t* in, const uint8_t* end, char* out) {
    constexpr size_t kLineText = kLineBytes / 3 * 4;
    if (static_cast<size_t>(end - in) < kLineText + 2 || in[kLineText] != '\r' || in[kLineText + 1] != '\n')
        return nullptr;
    uint32_t values = 0;
    for (size_t i = 0; i < kLineText; i += 4, out += 3) {
        const uint32_t a = kValues[in[i]], b = kValues[in[i + 1]], c = kValues[in[i + 2]], d = kValues[in[i + 3]];
        values |= a | b | c | d;
        PutGroup(a << 18 | b << 12 | c << 6 | d, out);
    }
    return values < kPadValue ? in + kLineText + 2 : nullptr;
}

}  // namespace

std::optional<std::string> EncodeFileBase64(const std::string& path, const std::stop_token& stop) {
    const FileDescriptor file = OpenFile(path, OpenMode::Read);
    if (!file) return std::nullopt;

    Bytes input(kLineBytes * kLinesPerRead);
    std::string lines(kLongestLine * kLinesPerRead + sizeof(uint64_t), '\0');
    std::string text;
    text.reserve(FileSizeOf(path) / 5 * 8);
    for (;;) {
        const auto block = ReadBlock(file, input);
        if (!block || stop.stop_requested()) return std::nullopt;
        if (block->empty()) return text;

        char* out = lines.data();
        for (size_t start = 0; start < block->size(); start += kLineBytes)
            out = EncodeLine(block->subspan(start, std::min(kLineBytes, block->size() - start)), out);
        text.append(lines.data(), out);
    }
}

std::string DecodeTransportText(std::string_view text) {
    // One byte more, since each group is written as a word of four.
    std::string bytes(text.size() / 4 * 3 + 1, '\0');
    char* out = bytes.data();
    const uint8_t* in = AsBytes(text).data();
    for (const uint8_t* const end = in + text.size(); end - in >= 4;) {
        if (const uint8_t* next = DecodeLine(in, end, out)) {
            in = next;
            out += kLineBytes;
            continue;
        }
        const uint32_t a = kValues[in[0]], b = kValues[in[1]], c = kValues[in[2]], d = kValues[in[3]];
        if ((a | b | c | d) < kPadValue) {
            out = PutGroup(a << 18 | b << 12 | c << 6 | d, out);
            in += 4;
            continue;
        }

        // A line break or padding is near: one group, a character at a time.
        uint32_t group = 0;
        size_t count = 0;
        size_t pads = 0;
        for (; count < 4 && in != end; ++in) {
            const uint8_t value = kValues[*in];
            if (value == kSkipped) continue;
            group = group << 6 | (value & 0x3F);
            pads = value == kPadValue ? pads + 1 : 0;
            ++count;
        }
        if (count == 4) out = PutGroup(group, out) - std::min<size_t>(pads, 2);
    }
    bytes.resize(static_cast<size_t>(out - bytes.data()));
    return bytes;
}

bool WriteBase64File(const std::string& path, std::string_view text) {
    return WriteFileAtomically(path, DecodeTransportText(text));
}

}  // namespace ilumerio
