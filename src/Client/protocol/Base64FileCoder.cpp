#include "Client/protocol/Base64FileCoder.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/system/Files.h"
#include "xUtil/Bytes.h"

namespace ilumerio {
namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_/";
constexpr std::string_view kLineEnd = "%0D%0A";
constexpr std::string_view kPad = "%3D";
constexpr size_t kLineBytes = 57;
constexpr size_t kLongestLine = kLineBytes / 3 * 4 * kPad.size() + kLineEnd.size();
constexpr size_t kLinesPerRead = 1024;

/// The URL-encoded text of twelve bits. A whole entry is copied whatever its length, which saves a branch.
struct Spelling {
    char text[7];
    uint8_t length;
};

constexpr auto kSpellings = [] {
    std::array<Spelling, 1 << 12> spellings{};
    for (size_t bits = 0; bits < spellings.size(); ++bits) {
        for (const size_t value : {bits >> 6, bits & 0x3F}) {
            for (const char c : kAlphabet[value] == '/' ? std::string_view("%2F") : kAlphabet.substr(value, 1))
                spellings[bits].text[spellings[bits].length++] = c;
        }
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

char* Spell(uint32_t twelveBits, char* out) {
    std::memcpy(out, &kSpellings[twelveBits], sizeof(Spelling));
    return out + kSpellings[twelveBits].length;
}

/// Returns the end of the text. It may scribble on a `Spelling` beyond that.
char* EncodeLine(ByteView line, char* out) {
    const bool full = line.size() == kLineBytes;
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

char* PutGroup(uint32_t group, char* out) {
    out[0] = static_cast<char>(group >> 16);
    out[1] = static_cast<char>(group >> 8);
    out[2] = static_cast<char>(group);
    return out + 3;
}

}  // namespace

std::optional<std::string> EncodeFileBase64(const std::string& path, const std::stop_token& stop) {
    const FileDescriptor file = OpenFile(path, OpenMode::Read);
    if (!file) return std::nullopt;

    Bytes input(kLineBytes * kLinesPerRead);
    std::string lines(kLongestLine * kLinesPerRead + sizeof(Spelling), '\0');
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
    std::string bytes(text.size() / 4 * 3, '\0');
    char* out = bytes.data();
    for (ByteView rest = AsBytes(text); rest.size() >= 4;) {
        const uint32_t a = kValues[rest[0]], b = kValues[rest[1]], c = kValues[rest[2]], d = kValues[rest[3]];
        if ((a | b | c | d) < kPadValue) {
            out = PutGroup(a << 18 | b << 12 | c << 6 | d, out);
            rest = rest.subspan(4);
            continue;
        }

        // A line break or padding is near: one group, a character at a time.
        uint32_t group = 0;
        size_t count = 0;
        size_t pads = 0;
        for (; count < 4 && !rest.empty(); rest = rest.subspan(1)) {
            const uint8_t value = kValues[rest[0]];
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
