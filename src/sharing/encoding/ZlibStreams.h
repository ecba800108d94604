#pragma once

#include <memory>
#include <optional>

#include "xUtil/Bytes.h"

struct z_stream_s;

/// The two ends of a zlib stream that keeps its history for as long as it lives.
namespace ilumerio::sharing {

class Deflater {
public:
    Deflater();
    ~Deflater();

    /// Replaces `out` by bytes from which all of `data` can be inflated. `filtered` says that it holds small numbers.
    bool Deflate(ByteView data, int level, bool filtered, Bytes& out);

private:
    std::unique_ptr<z_stream_s> m_Stream;
    std::optional<int> m_Level;  ///< Empty before the first use.
};

class Inflater {
public:
    Inflater();
    ~Inflater();

    /// Goes on until `input` is used up or `output` is full, and cuts off the front of both what it has used.
    bool Inflate(ByteView& input, std::span<uint8_t>& output);

private:
    std::unique_ptr<z_stream_s> m_Stream;
};

}  // namespace ilumerio::sharing
