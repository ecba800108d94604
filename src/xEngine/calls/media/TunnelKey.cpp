#include "xEngine/calls/media/TunnelKey.h"

#include "xUtil/text/FormatString.h"

namespace ilumerio {
namespace {

constexpr std::string_view kPrefix = "P2PMEDIATUNNEL.";

std::string Stem(const TunnelKey& key) {
    return FormatString("%s%s.%d.%d", kPrefix, key.callId, key.direction, key.kind);
}

/// Takes a dot and one digit, from 1 to `last`, off the end.
template <typename Number>
std::optional<Number> TakeNumber(std::string_view& text, Number last) {
    if (text.size() < 2 || text[text.size() - 2] != '.') return std::nullopt;
    const int number = text.back() - '0';
    if (number < 1 || number > static_cast<int>(last)) return std::nullopt;
    text.remove_suffix(2);
    return static_cast<Number>(number);
}

}  // namespace

std::optional<TunnelKey> TunnelKey::Parse(std::string_view key) {
    if (!key.starts_with(kPrefix)) return std::nullopt;
    key.remove_prefix(kPrefix.size());

    const bool pair = key.ends_with(".0");
    if (pair) key.remove_suffix(2);
    const auto kind = TakeNumber(key, PortKind::AddedVideo);
    const auto direction = TakeNumber(key, PortDirection::Answer);
    if (!kind || !direction || pair != NeedsTwoPairs(*kind)) return std::nullopt;
    return TunnelKey{std::string(key), *direction, *kind};
}

std::string TunnelKey::First() const {
    return Stem(*this) + (NeedsTwoPairs(kind) ? ".0" : "");
}

std::string TunnelKey::Second() const {
    return Stem(*this) + ".1";
}

}  // namespace ilumerio
