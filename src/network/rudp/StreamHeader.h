#pragma once

#include <array>
#include <optional>

#include "xUtil/Bytes.h"

namespace ilumerio {

class RudpConnection;

/// The first 528 bytes of a file or media stream. The file's tail follows when there is one, and then the whole file.
struct StreamHeader {
    static constexpr size_t kSize = 528;
    using MediaInformation = std::array<uint8_t, 512>;

    uint32_t fileSize = 0;
    uint32_t startOffset = 0;
    uint32_t tailOffset = 0;  ///< Where the tail begins, which a player needs first; 0 for none.
    uint32_t leadSize = 0;    ///< How much of the file's start a player needs before it can begin; 0 when unknown.
    MediaInformation media{};

    /// Empty when the bytes are too few, or the tail lies beyond the file. The lead is cut to the file's size.
    static std::optional<StreamHeader> Decode(ByteView bytes);
    static std::optional<StreamHeader> Read(RudpConnection& connection);
    Bytes Encode() const;

    uint32_t TailSize() const { return tailOffset == 0 ? 0 : fileSize - tailOffset; }
};

/// The receiver's word that it has the whole file.
struct CompletionMessage {
    static constexpr size_t kSize = 8;

    /// Waits a few seconds at most for the acknowledgement, so that the connection may be closed afterwards.
    static bool Send(RudpConnection& connection);

    /// Waits for the message. False when the connection ends first, or something else comes.
    static bool Read(RudpConnection& connection);

    /// Whether the message has come and waits unread, also once the connection is closed.
    static bool Held(const RudpConnection& connection);
};

}  // namespace ilumerio
