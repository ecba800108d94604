#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

namespace ilumerio {

using Samples = std::span<int16_t>;
using SampleView = std::span<const int16_t>;

constexpr size_t SamplesIn(int milliseconds, int clockRate) {
    return static_cast<size_t>(milliseconds) * static_cast<size_t>(clockRate) / 1000;
}

constexpr int MillisecondsOf(size_t samples, int clockRate) {
    return static_cast<int>(samples * 1000 / static_cast<size_t>(clockRate));
}

template <typename Number>
constexpr int16_t Saturate(Number value) {
    return static_cast<int16_t>(std::clamp<Number>(value, INT16_MIN, INT16_MAX));
}

/// A first-in, first-out run of samples that stays contiguous and never allocates after its construction.
class SampleQueue {
public:
    explicit SampleQueue(size_t capacity) : m_Storage(capacity) {}

    size_t size() const { return m_Size; }
    size_t room() const { return m_Storage.size() - m_Size; }
    Samples content() { return Samples(m_Storage).first(m_Size); }

    /// The room behind the content, for the caller to write and then `grow` into.
    Samples spare() { return Samples(m_Storage).subspan(m_Size); }

    /// Returns the samples that became content.
    Samples grow(size_t count) {
        const Samples added = spare().first(count);
        m_Size += count;
        return added;
    }
    void append(SampleView samples) { std::ranges::copy(samples, grow(samples.size()).begin()); }
    void appendSilence(size_t count) { std::ranges::fill(grow(count), 0); }

    void take(Samples out) {
        std::ranges::copy(content().first(out.size()), out.begin());
        dropFront(out.size());
    }
    void dropFront(size_t count) {
        if (count > 0) std::ranges::copy(content().subspan(count), m_Storage.begin());
        m_Size -= count;
    }
    void dropBack(size_t count) { m_Size -= count; }
    void clear() { m_Size = 0; }

private:
    std::vector<int16_t> m_Storage;
    size_t m_Size = 0;
};

}  // namespace ilumerio
