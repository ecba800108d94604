#pragma once

#include <cstddef>

#include "platform/graph/Geometry.h"

namespace ilumerio::graph {

/// Rows and planes have no gaps, and pictures have even sizes.
enum class Subtype {
    None,
    I420,    ///< Planes Y, U, V.
    Yv12,    ///< Planes Y, V, U.
    Yuy2,    ///< Y0 U Y1 V.
    Bgr24,   ///< The bottom row comes first.
    Xrgb32,  ///< Words 0xFFRRGGBB.
    Pcm,     ///< 16 bits, interleaved.
    Encoded,
};

/// What flows over a connection.
struct Format {
    Subtype subtype = Subtype::None;
    Size size;
    int rate = 0;  ///< Pictures or sound samples a second.
    int channels = 0;

    /// The length of one picture; 0 for what is no raw picture.
    size_t PictureBytes() const {
        if (size.IsEmpty()) return 0;
        const size_t pixels = static_cast<size_t>(size.width) * size.height;
        switch (subtype) {
        case Subtype::I420:
        case Subtype::Yv12:
            return pixels * 3 / 2;
        case Subtype::Yuy2:
            return pixels * 2;
        case Subtype::Bgr24:
            return pixels * 3;
        case Subtype::Xrgb32:
            return pixels * 4;
        default:
            return 0;
        }
    }

    bool operator==(const Format&) const = default;
};

}  // namespace ilumerio::graph
