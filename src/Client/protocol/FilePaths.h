#pragma once

#include <string>
#include <string_view>
#include <vector>

/// The forms in which absolute paths travel in commands and events.
namespace ilumerio {

/// "file:///home/...", percent-encoded, so that a screen can load it whatever the name holds.
std::string FileUrl(std::string_view path);

/// The inverse of `FileUrl`. A text that is no file URL is a path already.
std::string PathOfFileUrl(std::string_view url);

/// Each path followed by "|". Only a "|" before a "/" or at the end separates, so a file's name may hold one;
/// a path through a folder whose name ends in "|" cannot be listed and is left out.
std::string JoinFileList(const std::vector<std::string>& paths);
std::vector<std::string> SplitFileList(std::string_view list);

}  // namespace ilumerio
