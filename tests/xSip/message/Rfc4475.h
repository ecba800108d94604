#pragma once

#include <string>
#include <string_view>

#include "platform/system/Files.h"
#include "xUtil/text/Text.h"

namespace ilumerio::sample {

/// A message of RFC 4475 as it travels, from `rfc4475/<name>.sip`, which is written with LF alone for legibility.
inline std::string Rfc4475Message(std::string_view name) {
    std::string text = ReadFile(std::string(ILUMERIO_RFC4475_FOLDER "/") + std::string(name) + ".sip").value_or("");
    ReplaceAll(text, "\n", "\r\n");
    return text;
}

}  // namespace ilumerio::sample
