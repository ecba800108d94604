/*
 * Wraps zlib streams whose history carries over from one call to the next, so an `Inflater` must
 * be given a `Deflater`'s output complete and in order.
 */
#include "sharing/encoding/ZlibStreams.h"

#define ZLIB_CONST
#include <zlib.h>

namespace ilumerio::sharing {

Deflater::Deflater() : m_Stream(std::make_unique<z_stream>()) {}

Deflater::~Deflater() {
    deflateEnd(m_Stream.get());
}

bool Deflater::Deflate(ByteView data, int level, bool filtered, Bytes& out) {
    z_stream& stream = *m_Stream;
    const int strategy = filtered ? Z_FILTERED : Z_DEFAULT_STRATEGY;
    // Set up at the first use, when the level and the strategy are known. After a failure
    // `m_Level` stays empty, so the next call tries again.
    if (!m_Level && deflateInit2(&stream, level, Z_DEFLATED, MAX_WBITS, MAX_MEM_LEVEL, strategy) != Z_OK) return false;

    out.resize(data.size() + data.size() / 8 + 64);
    // The output is set first, since `deflateParams` may already write to it when the level
    // changes.
    stream.next_out = out.data();
    stream.avail_out = out.size();
    if (m_Level.value_or(level) != level && deflateParams(&stream, level, strategy) != Z_OK) return false;
    m_Level = level;

    stream.next_in = data.data();
    stream.avail_in = data.size();
    // The sync flush brings out all that was taken in. A full buffer could mean that some of it is
    // still pending, so that counts as a failure.
    const bool whole = deflate(&stream, Z_SYNC_FLUSH) == Z_OK && stream.avail_in == 0 && stream.avail_out != 0;
    out.resize(out.size() - stream.avail_out);
    return whole;
}

Inflater::Inflater() : m_Stream(std::make_unique<z_stream>()) {
    inflateInit(m_Stream.get());
}

Inflater::~Inflater() {
    inflateEnd(m_Stream.get());
}

bool Inflater::Inflate(ByteView& input, std::span<uint8_t>& output) {
    z_stream& stream = *m_Stream;
    stream.next_in = input.data();
    stream.avail_in = input.size();
    stream.next_out = output.data();
    stream.avail_out = output.size();
    const int result = inflate(&stream, Z_SYNC_FLUSH);
    input = input.last(result == Z_STREAM_END ? 0 : stream.avail_in);
    output = output.last(stream.avail_out);
    // `Z_BUF_ERROR` just means that no progress was possible, as when `InflateRows` comes back
    // with its input used up after exactly filling the buffer.
    return result == Z_OK || result == Z_STREAM_END || result == Z_BUF_ERROR;
}

}  // namespace ilumerio::sharing
