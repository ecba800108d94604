#pragma once

#include <deque>
#include <span>
#include <string>
#include <utility>

#include "xUtil/Bytes.h"

namespace ilumerio {

/// Bytes waiting to be sent, as the pieces they came in. A large piece that is moved in is sent from where it lies;
/// small ones are joined, so that a run of them needs no more writes than one piece.
class OutputQueue {
public:
    /// A piece moved in below this size is copied behind the last one instead.
    static constexpr size_t kLeastApart = 16384;

    void Append(ByteView bytes) {
        if (bytes.empty()) return;
        if (m_Pieces.empty() || m_LastApart) m_Pieces.emplace_back();
        if (m_Pieces.size() == 1 && m_Consumed >= Size()) {
            // Only now and then, so that the sent front of a piece that keeps growing is dropped in linear time.
            m_Pieces.front().erase(0, std::exchange(m_Consumed, 0));
        }
        m_Pieces.back().append(AsText(bytes));
        m_LastApart = false;
        m_Size += bytes.size();
    }

    void Append(std::string&& bytes) {
        if (bytes.size() < kLeastApart) return Append(AsBytes(bytes));
        m_Size += bytes.size();
        m_Pieces.push_back(std::move(bytes));
        m_LastApart = true;
    }

    /// The unsent bytes of the first pieces, as many as `views` holds. Valid until the next change.
    std::span<ByteView> Views(std::span<ByteView> views) const {
        size_t count = 0;
        for (auto piece = m_Pieces.begin(); piece != m_Pieces.end() && count < views.size(); ++piece, ++count)
            views[count] = AsBytes(*piece).subspan(count == 0 ? m_Consumed : 0);
        return views.first(count);
    }

    /// The unsent bytes of the first piece. Appending leaves the bytes of this view as they are, but may move them.
    ByteView Front() const { return m_Pieces.empty() ? ByteView() : AsBytes(m_Pieces.front()).subspan(m_Consumed); }

    /// At most `Size`.
    void Consume(size_t count) {
        m_Size -= count;
        m_Consumed += count;
        while (!m_Pieces.empty() && m_Consumed >= m_Pieces.front().size()) {
            m_Consumed -= m_Pieces.front().size();
            m_Pieces.pop_front();
        }
        if (m_Pieces.empty()) m_LastApart = false;
    }

    size_t Size() const { return m_Size; }

private:
    std::deque<std::string> m_Pieces;
    size_t m_Consumed = 0;  ///< Of the first piece.
    size_t m_Size = 0;
    bool m_LastApart = false;  ///< The last piece was moved in, and takes no bytes behind it.
};

}  // namespace ilumerio
