#include "network/MaskSecrets.h"

#include <algorithm>

#include "xUtil/text/Text.h"

namespace ilumerio {
namespace {

struct Secret {
    std::string_view start;  ///< In lower case.
    std::string_view ends;   ///< Any of these characters ends it.
};

constexpr Secret kSecrets[] = {
    {"encr>", "<"},         {"p-encryption:", "\r\n"}, {"authorization:", "\r\n"},
    {",params=", "\r\n"},  // Of a "logout;instance=" notice.
    {"inline:", "|; \r\n"},
};

}  // namespace

std::string MaskSecrets(std::string_view message) {
    std::string masked(message);
    const std::string lower = ToLower(message);
    for (const Secret& secret : kSecrets) {
        for (size_t at = lower.find(secret.start); at != std::string::npos; at = lower.find(secret.start, at)) {
            // What follows the end tag "</encr>" is no secret.
            const size_t tag = lower.find_last_of("<> \n", at);
            const bool isEndTag = secret.start.ends_with('>') && tag != std::string::npos && lower[tag + 1] == '/';
            at += secret.start.size();
            if (isEndTag) continue;
            for (const size_t end = std::min(lower.find_first_of(secret.ends, at), lower.size()); at < end; ++at)
                if (masked[at] != ' ') masked[at] = '*';
        }
    }
    return masked;
}

}  // namespace ilumerio
