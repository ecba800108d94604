#pragma once

#include "xUtil/Bytes.h"

namespace ilumerio {

/// Bytes of a stream that are appended at one end and consumed at the other, each in amortised constant time.
class ByteQueue {
public:
    void Append(ByteView bytes) {
        if (m_Consumed >= Size()) {
            m_Bytes.erase(m_Bytes.begin(), m_Bytes.begin() + static_cast<ptrdiff_t>(m_Consumed));
            m_Consumed = 0;
        }
        m_Bytes.insert(m_Bytes.end(), bytes.begin(), bytes.end());
    }

    /// At most `Size`.
    void Consume(size_t count) { m_Consumed += count; }

    /// Valid until the next `Append`, even when it is consumed meanwhile.
    ByteView View() const { return ByteView(m_Bytes).subspan(m_Consumed); }
    size_t Size() const { return m_Bytes.size() - m_Consumed; }

private:
    Bytes m_Bytes;
    size_t m_Consumed = 0;
};

}  // namespace ilumerio
