/*
 * Draws bytes from the kernel with `getrandom`; the number and text helpers both build on
 * `FillRandom`, so its exception passes through them too.
 */
#include "platform/system/Random.h"

#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <system_error>

namespace ilumerio {

void FillRandom(std::span<uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t count = TEMP_FAILURE_RETRY(getrandom(bytes.data(), bytes.size(), 0));
        if (count < 0) throw std::system_error(errno, std::generic_category(), "getrandom");
        // `getrandom` may deliver fewer bytes than asked, so the loop goes on with the rest.
        bytes = bytes.subspan(static_cast<size_t>(count));
    }
}

uint32_t RandomUInt32() {
    uint32_t value = 0;
    FillRandom({reinterpret_cast<uint8_t*>(&value), sizeof value});
    return value;
}

std::string RandomText(size_t length) {
    constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string text(length, ' ');
    // Each character takes a fresh 32-bit number: 64 % 62 is 2, which picks 'C'.
    for (char& character : text)
        character = kAlphabet[RandomUInt32() % kAlphabet.size()];
    return text;
}

}  // namespace ilumerio
