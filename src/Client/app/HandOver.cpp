/*
 * Packs the requests of a command line into one enciphered text, and unpacks it again with the
 * same key.
 */
#include "Client/app/HandOver.h"

#include "xUtil/crypto/Blowfish.h"
#include "xUtil/text/Coding.h"
#include "xUtil/text/Identifiers.h"
#include "xUtil/text/Text.h"

namespace ilumerio {
namespace {

constexpr size_t kTextLimit = 1024;

}  // namespace

HandOver HandOver::Of(const ClientCommandLineInfo& commandLine) {
    HandOver handOver{MakeUniqueId()};
    const auto add = [&](const std::string& option, const std::string& value) {
        if (!value.empty() && !Contains(value, ";")) handOver.requests.push_back(option + '=' + value);
    };
    add("callto", commandLine.callTo);
    add("smsto", commandLine.smsTo);
    if (commandLine.quit) add("quit", "quit");
    return handOver;
}

// A text of 1023 bytes still passes and is padded to 1024, the most that Decode takes. A longer
// one gives an empty result rather than a shortened one.
std::string HandOver::Encode(std::string_view key) const {
    std::string text = id + '|';
    for (const std::string& request : requests)
        text += request + ';';
    if (text.size() >= kTextLimit) return {};
    text.resize(Blowfish::PaddedSize(text.size()), ' ');
    Blowfish(key).Encrypt(text, BlowfishMode::Cbc);
    return Base64Encode(text);
}

std::optional<HandOver> HandOver::Decode(std::string_view message, std::string_view key) {
    std::string text = Base64Decode(message);
    if (text.empty() || text.size() > kTextLimit || text.size() % Blowfish::kBlockSize != 0) return std::nullopt;
    Blowfish(key).Decrypt(text, BlowfishMode::Cbc);

    const auto [id, rest] = SplitAtFirst(text.c_str(), "|");
    HandOver handOver{id};
    // The blanks that fill the last block come out as a last field, which trimming empties:
    // "quit=quit;   " gives "quit=quit" and nothing more.
    for (const std::string& field : Split(rest, ';')) {
        if (const std::string_view request = Trimmed(field, " "); !request.empty())
            handOver.requests.emplace_back(request);
    }
    return handOver;
}

}  // namespace ilumerio
