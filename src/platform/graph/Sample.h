#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace ilumerio::graph {

/// Units of 100 ns.
using MediaTime = std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>;

/// 0 for a rate that is not positive.
constexpr MediaTime FrameDuration(int rate) {
    return MediaTime(rate > 0 ? MediaTime::period::den / rate : 0);
}

/// A picture, a piece of sound or an encoded frame. Copies share the bytes, which never change.
class Sample {
public:
    Sample() = default;
    explicit Sample(std::vector<uint8_t> bytes, MediaTime startTime = {}, bool isKey = true)
        : time(startTime), key(isKey), m_Bytes(std::make_shared<const std::vector<uint8_t>>(std::move(bytes))) {}

    std::span<const uint8_t> Data() const { return m_Bytes ? *m_Bytes : std::span<const uint8_t>(); }

    MediaTime time{};
    bool key = true;

private:
    std::shared_ptr<const std::vector<uint8_t>> m_Bytes;
};

}  // namespace ilumerio::graph
