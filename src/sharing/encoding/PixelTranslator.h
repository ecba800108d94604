#pragma once

#include "sharing/protocol/Protocol.h"

namespace ilumerio::sharing {

/// Turns captured pixels into those of a viewer's format.
class PixelTranslator {
public:
    /// `client` must be usable. A viewer with a colour map gets pixels of 3 bits red, 3 green and 2 blue.
    explicit PixelTranslator(const PixelFormat& client);

    /// Always true colour.
    const PixelFormat& Format() const { return m_Format; }

    /// Replaces `pixels` by those of `area`, row after row.
    void Translate(const Image& source, const Rect& area, std::vector<uint32_t>& pixels) const;

    /// The 256 colours that a viewer with a colour map must show.
    static std::vector<uint32_t> GetColourMap();

private:
    PixelFormat m_Format;
    std::array<std::array<uint32_t, 256>, 3> m_Tables{};
};

}  // namespace ilumerio::sharing
