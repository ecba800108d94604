/*
 * Turns queued PCM bytes into the 16-bit periods that the sound device asks for, and keeps count
 * of what has been heard. Callers append bytes under the mutex, and the device's thread takes them
 * in `Fill` under the same one. Bytes taken pass through a ring as long as the device's latency
 * before they count as played. Each `Fill` and each flush wakes those who wait for the pending
 * bytes to fall.
 */
#include "platform/sound/QueuedOutput.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace ilumerio {
namespace {

constexpr std::chrono::milliseconds kPeriod{20};
constexpr int kPeriodsPerSecond = std::chrono::seconds(1) / kPeriod;
constexpr int kMaxClockRate = 384000;

}  // namespace

std::unique_ptr<QueuedOutput> QueuedOutput::Open(std::string_view deviceName, PcmFormat format,
                                                 const std::function<std::span<const uint8_t>()>& first) {
    // Rates too low are left to the device's own open: 49 Hz would give 49 / 50 = 0 samples a
    // period, which it refuses as a bad format.
    if (format.clockRate > kMaxClockRate || (format.channelCount != 1 && format.channelCount != 2) ||
        (format.bitsPerSample != 8 && format.bitsPerSample != 16)) {
        return nullptr;
    }
    auto output = std::make_unique<QueuedOutput>(format);
    SoundDevice& device = output->m_Device;
    device.setPrefixMatch(PrefixMatch::First);
    const SoundFormat period{format.clockRate, format.channelCount,
                             format.clockRate / kPeriodsPerSecond * format.channelCount};
    const auto fill = [self = output.get()](std::span<int16_t> frame) { self->Fill(frame); };
    if (device.openOutput(deviceName, period, fill) != SoundStatus::Ok) return nullptr;
    // One slot for each whole period of latency and one more: 90 ms gives 4 + 1 = 5. It must be
    // sized before the start, since `Fill` indexes it and divides by its size.
    output->m_InDevice.resize(static_cast<size_t>(device.streamInfo().playbackLatency / kPeriod) + 1);
    if (first) output->Queue(first());
    return device.start() == SoundStatus::Ok ? std::move(output) : nullptr;
}

void QueuedOutput::Queue(std::span<const uint8_t> bytes) {
    const std::lock_guard lock(m_Mutex);
    // Erasing only once more than half has been read moves fewer bytes than it drops, so a long
    // queue is not shifted at every call.
    if (m_ReadPosition > m_Queue.size() / 2) {
        m_Queue.erase(m_Queue.begin(), m_Queue.begin() + static_cast<ptrdiff_t>(std::exchange(m_ReadPosition, 0)));
    }
    m_Queue.insert(m_Queue.end(), bytes.begin(), bytes.end());
}

uint64_t QueuedOutput::BytesPlayed() const {
    const std::lock_guard lock(m_Mutex);
    return m_Played;
}

uint64_t QueuedOutput::BytesPending() const {
    const std::lock_guard lock(m_Mutex);
    return Pending();
}

bool QueuedOutput::WaitUntilPending(uint64_t atMost, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_Mutex);
    // If the device stops asking for periods, or while a pause holds bytes back, only the timeout
    // ends this.
    return m_Progressed.wait_for(lock, timeout, [&] { return Pending() <= atMost; });
}

void QueuedOutput::SetPaused(bool paused) {
    const std::lock_guard lock(m_Mutex);
    m_Paused = paused;
}

void QueuedOutput::Flush() {
    const std::lock_guard lock(m_Mutex);
    // The ring stays, so what the device has already taken still becomes played and remains
    // pending until then.
    m_Queue.clear();
    m_ReadPosition = 0;
    m_Progressed.notify_all();
}

void QueuedOutput::SetGain(float gain) {
    const std::lock_guard lock(m_Mutex);
    m_Gain = std::clamp(gain, 0.0F, 1.0F);
}

size_t QueuedOutput::Playable() const {
    // Whole blocks keep the channels in step: of 10 bytes in 16-bit stereo, 8 are playable and 2
    // wait for the rest.
    const size_t block = BytesPerSample() * static_cast<size_t>(m_Format.channelCount);
    return (m_Queue.size() - m_ReadPosition) / block * block;
}

uint64_t QueuedOutput::Pending() const {
    return std::accumulate(m_InDevice.begin(), m_InDevice.end(), uint64_t{Playable()});
}

void QueuedOutput::Fill(std::span<int16_t> frame) {
    const std::lock_guard lock(m_Mutex);
    const size_t count = m_Paused ? 0 : std::min(frame.size(), Playable() / BytesPerSample());
    for (int16_t& sample : frame.first(count)) {
        const uint8_t* bytes = &m_Queue[m_ReadPosition];
        // An 8-bit 200 becomes (200 - 128) * 256 = 18432, and the 16-bit bytes 0x34, 0x12 become
        // 0x1234.
        const auto value =
            static_cast<int16_t>(BytesPerSample() == 1 ? (bytes[0] - 128) * 256 : bytes[1] << 8 | bytes[0]);
        sample = static_cast<int16_t>(static_cast<float>(value) * m_Gain);
        m_ReadPosition += BytesPerSample();
    }
    std::ranges::fill(frame.subspan(count), 0);

    // The slot's old count was taken a whole round of the ring ago, so it counts as heard now. A
    // silent or paused period stores 0, which lets earlier bytes finish while the clock gains
    // nothing for the silence.
    m_Played += std::exchange(m_InDevice[m_Period], count * BytesPerSample());
    m_Period = (m_Period + 1) % m_InDevice.size();
    m_Progressed.notify_all();
}

}  // namespace ilumerio
