#pragma once

#include <optional>
#include <string>

/// The cache of the contacts' pictures, the user's own among them.
namespace ilumerio {

/// Ends in "/", and is created when missing.
std::string GetPicturesFolder();

/// Where that contact's picture belongs. The name ends in ".jpg" whatever the content is.
std::string PictureFileOf(const std::string& sipId);

/// Its `FileUrl`; empty when the file is missing or empty.
std::optional<std::string> PictureUrlOf(const std::string& sipId);

}  // namespace ilumerio
