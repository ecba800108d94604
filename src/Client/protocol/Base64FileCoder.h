#pragma once

#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

/// The transport form, in which pictures and recordings pass through the screens and the web service: base64 in lines
/// of 76 characters that end in CR LF, with "_" for "+", and then URL-encoded. Any thread may call.
namespace ilumerio {

/// Empty when the file cannot be read, or a stop is requested.
std::optional<std::string> EncodeFileBase64(const std::string& path, const std::stop_token& stop = {});

/// Takes the transport form once it has been URL-decoded. Whatever is outside the alphabet is skipped, and so is an
/// incomplete last group.
std::string DecodeTransportText(std::string_view text);

/// Replaces the file by the decoded text.
bool WriteBase64File(const std::string& path, std::string_view text);

}  // namespace ilumerio
