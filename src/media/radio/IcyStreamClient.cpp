#include "media/radio/IcyStreamClient.h"

#include <algorithm>

namespace ilumerio {
namespace {

constexpr char kRequestId[] = "IRadio";
constexpr size_t kBufferSize = 327680;
constexpr size_t kStartSize = 86016;
constexpr size_t kRewindLimit = 65536;
constexpr std::chrono::seconds kStartLimit{10};
constexpr std::chrono::seconds kSilenceLimit{3};
constexpr int kMaxRedirects = 5;

}  // namespace

IcyStreamClient::IcyStreamClient(const std::string& url, PlaybackListener& listener) : m_Listener(listener) {
    m_Http.Get(kRequestId, url, {.stream = true});
}

size_t IcyStreamClient::Read(std::span<uint8_t> buffer) {
    std::unique_lock lock(m_Mutex);
    // A station that has gone quiet before the start would hold the listener for as long as the connection lasts.
    for (uint64_t arrived = m_Arrived; !m_Ready && !m_Ended; arrived = m_Arrived) {
        if (!m_Changed.wait_for(lock, kStartLimit, [&] { return m_Ready || m_Ended || m_Arrived != arrived; }))
            m_Ended = true;
    }
    m_Changed.wait_for(lock, kSilenceLimit, [this] { return Unread() > 0 || m_Ended; });
    const auto begin = m_Audio.begin() + static_cast<ptrdiff_t>(m_ReadPosition);
    const size_t count = std::copy_n(begin, std::min(buffer.size(), Unread()), buffer.begin()) - buffer.begin();
    m_ReadPosition += count;
    if (m_ReadPosition > kRewindLimit) {
        m_Audio.erase(m_Audio.begin(), m_Audio.begin() + static_cast<ptrdiff_t>(std::exchange(m_ReadPosition, 0)));
        m_Rewindable = false;
    }
    m_Changed.notify_all();
    return count;
}

bool IcyStreamClient::Seek(uint64_t position) {
    const std::lock_guard lock(m_Mutex);
    if (position != 0 || !m_Rewindable) return false;
    m_ReadPosition = 0;
    return true;
}

void IcyStreamClient::Abort() {
    const std::lock_guard lock(m_Mutex);
    m_Ended = true;
    m_Audio.clear();
    m_ReadPosition = 0;
    m_Rewindable = false;
    m_Changed.notify_all();
}

void IcyStreamClient::SetEnded() {
    const std::lock_guard lock(m_Mutex);
    m_Ended = true;
    m_Changed.notify_all();
}

void IcyStreamClient::OnResponse(const std::string&, const HttpResponse& block) {
    {
        const std::lock_guard lock(m_Mutex);
        ++m_Arrived;
        m_Changed.notify_all();
    }
    std::string audio;
    const IcyParser::State state = m_Parser.Feed(block.body, audio, m_Listener);
    if (state == IcyParser::State::Redirected && ++m_Redirects <= kMaxRedirects) {
        m_Http.Get(kRequestId, m_Parser.RedirectUrl(), {.stream = true});
        m_Parser = {};
    } else if (state == IcyParser::State::Streaming) {
        Write(audio);
    } else if (state != IcyParser::State::Header) {
        m_Http.Close();
        SetEnded();
    }
}

void IcyStreamClient::Write(std::string_view audio) {
    std::unique_lock lock(m_Mutex);
    m_Changed.wait(lock, [&] { return Unread() + audio.size() <= kBufferSize || m_Ended; });
    if (m_Ended) return;
    m_Audio.insert(m_Audio.end(), audio.begin(), audio.end());
    m_Ready = m_Ready || Unread() >= kStartSize;
    m_Changed.notify_all();
}

}  // namespace ilumerio
