/*
 * Gathers the source's reads in one buffer and hands out views of exact length; the unread bytes
 * lie between `m_Begin` and `m_End`.
 */
#include "sharing/protocol/StreamReader.h"

#include <algorithm>

namespace ilumerio::sharing {
namespace {

constexpr size_t kReadSize = 65536;

}  // namespace

ByteView StreamReader::Take(size_t count) {
    if (m_End - m_Begin < count) {
        m_Buffer.erase(m_Buffer.begin(), m_Buffer.begin() + static_cast<ptrdiff_t>(m_Begin));
        m_End -= m_Begin;
        m_Begin = 0;
        // Fewer than `count` bytes are unread, so this cuts none off and leaves the source room
        // for at least one more.
        m_Buffer.resize(std::max(count, kReadSize));
    }
    while (m_Ok && m_End - m_Begin < count) {
        const int received = m_Source(std::span(m_Buffer).subspan(m_End));
        m_Ok = received > 0;
        if (m_Ok) m_End += received;
    }
    if (!m_Ok) return {};
    m_Begin += count;
    return ByteView(m_Buffer).subspan(m_Begin - count, count);
}

void StreamReader::Skip(size_t count) {
    while (m_Ok && count > 0)
        count -= Take(std::min(count, kReadSize)).size();
}

}  // namespace ilumerio::sharing
