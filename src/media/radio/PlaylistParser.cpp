#include "media/radio/PlaylistParser.h"

#include <algorithm>
#include <span>

#include "xUtil/text/Text.h"

namespace ilumerio {
namespace {

using Entries = std::vector<std::string>;

constexpr size_t kMaxEntries = 1000;

void AddEntry(Entries& entries, std::string url) {
    TrimRight(url, "\r");
    if (!url.empty() && entries.size() < kMaxEntries && std::ranges::count(entries, url) == 0)
        entries.push_back(std::move(url));
}

std::optional<Entries> ParsePls(std::span<const std::string> lines) {
    const int count = lines.size() < 2 ? 0 : ToInt(TextAfter(lines[1], "="));
    if (count <= 0) return std::nullopt;
    Entries entries;
    int number = 1;
    for (const std::string& line : lines.subspan(2)) {
        if (number > count || !line.starts_with("File" + std::to_string(number))) continue;
        AddEntry(entries, TextAfter(line, "="));
        ++number;
    }
    return entries;
}

Entries ParseM3u(std::span<const std::string> lines) {
    Entries entries;
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i].starts_with("#EXTINF")) AddEntry(entries, lines[++i]);
    }
    return entries;
}

}  // namespace

std::optional<Entries> PlaylistParser::Parse(std::string_view text) {
    if (text.starts_with("[playlist]")) return ParsePls(Split(text, '\n'));
    if (text.starts_with("#EXTM3U")) return ParseM3u(Split(text, '\n'));
    return std::nullopt;
}

}  // namespace ilumerio
