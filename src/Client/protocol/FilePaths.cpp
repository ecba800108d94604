#include "Client/protocol/FilePaths.h"

#include "xUtil/text/FormatString.h"
#include "xUtil/text/Text.h"
#include "xUtil/text/Url.h"

namespace ilumerio {
namespace {

constexpr std::string_view kScheme = "file://";
constexpr std::string_view kListJoint = "|/";

}  // namespace

std::string FileUrl(std::string_view path) {
    std::string url(kScheme);
    for (const char c : path) {
        if (IsLetter(c) || IsDigit(c) || Contains("/-_.~", {&c, 1})) {
            url += c;
        } else {
            url += FormatString("%%%02X", static_cast<unsigned>(static_cast<uint8_t>(c)));
        }
    }
    return url;
}

std::string PathOfFileUrl(std::string_view url) {
    if (!url.starts_with(kScheme)) return std::string(url);
    std::string path(url.substr(kScheme.size()));
    ReplaceAll(path, "+", "%2B");  // Only in a form does it stand for a blank.
    return UrlDecode(path);
}

std::string JoinFileList(const std::vector<std::string>& paths) {
    std::string list;
    for (const std::string& path : paths) {
        if (!Contains(path, kListJoint)) list += path + '|';
    }
    return list;
}

std::vector<std::string> SplitFileList(std::string_view list) {
    if (list.ends_with('|')) list.remove_suffix(1);
    std::vector<std::string> paths;
    while (!list.empty()) {
        const std::string_view path = list.substr(0, list.find(kListJoint));
        if (!path.empty()) paths.emplace_back(path);
        list.remove_prefix(std::min(list.size(), path.size() + 1));
    }
    return paths;
}

}  // namespace ilumerio
