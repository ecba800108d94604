#pragma once

#include <optional>
#include <string>

#include "platform/graph/files/FileSink.h"

namespace ilumerio {

/// A ".prx" file: how a recording is to be encoded, as XML in UTF-16LE with a final zero character.
struct WmvProfile {
    static std::string Encode(const graph::FilmEncoding& encoding);

    /// Empty when the file is malformed, or lacks a usable audio or video stream.
    static std::optional<graph::FilmEncoding> Decode(std::string_view file);
};

}  // namespace ilumerio
