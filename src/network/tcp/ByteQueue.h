#pragma once

#include <string>
#include <utility>

#include "xUtil/Bytes.h"

namespace ilumerio {

/// Bytes of a stream that are appended at one end and consumed at the other, each in amortised constant time.
class ByteQueue {
public:
    void Append(ByteView bytes) {
        DropConsumed();
        m_Bytes.append(AsText(bytes));
    }

    /// Takes the bytes over without copying them when the queue is empty.
    void Append(std::string&& bytes) {
        if (Size() > 0) return Append(AsBytes(bytes));
        m_Bytes = std::move(bytes);
        m_Consumed = 0;
    }

    /// At most `Size`.
    void Consume(size_t count) { m_Consumed += count; }

    /// Valid until the next `Append`, even when it is consumed meanwhile.
    ByteView View() const { return AsBytes(m_Bytes).subspan(m_Consumed); }
    size_t Size() const { return m_Bytes.size() - m_Consumed; }

private:
    void DropConsumed() {
        if (m_Consumed < Size()) return;
        m_Bytes.erase(0, m_Consumed);
        m_Consumed = 0;
    }

    std::string m_Bytes;
    size_t m_Consumed = 0;
};

}  // namespace ilumerio
