#include "media/radio/IcyStreamClient.h"

#include <algorithm>

namespace ilumerio {
namespace {

constexpr char kRequestId[] = "IRadio";
constexpr size_t kBufferSize = 327680;
constexpr size_t kStartSize = 86016;
constexpr std::chrono::seconds kSilenceLimit{3};
constexpr int kMaxRedirects = 5;

}  // namespace

IcyStreamClient::IcyStreamClient(const std::string& url, PlaybackListener& listener) : m_Listener(listener) {
    m_Http.Get(kRequestId, url, {.stream = true});
}

size_t IcyStreamClient::Read(std::span<uint8_t> buffer) {
    std::unique_lock lock(m_Mutex);
    m_Changed.wait(lock, [this] { return m_Ready || m_Ended; });
    m_Changed.wait_for(lock, kSilenceLimit, [this] { return !m_Audio.empty() || m_Ended; });
    const auto end = m_Audio.begin() + static_cast<ptrdiff_t>(std::min(buffer.size(), m_Audio.size()));
    const size_t count = std::copy(m_Audio.begin(), end, buffer.begin()) - buffer.begin();
    m_Audio.erase(m_Audio.begin(), end);
    m_Changed.notify_all();
    return count;
}

void IcyStreamClient::Abort() {
    const std::lock_guard lock(m_Mutex);
    m_Ended = true;
    m_Audio.clear();
    m_Changed.notify_all();
}

void IcyStreamClient::SetEnded() {
    const std::lock_guard lock(m_Mutex);
    m_Ended = true;
    m_Changed.notify_all();
}

void IcyStreamClient::OnResponse(const std::string&, const HttpResponse& block) {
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
    m_Changed.wait(lock, [&] { return m_Audio.size() + audio.size() <= kBufferSize || m_Ended; });
    if (m_Ended) return;
    m_Audio.insert(m_Audio.end(), audio.begin(), audio.end());
    m_Ready = m_Ready || m_Audio.size() >= kStartSize;
    m_Changed.notify_all();
}

}  // namespace ilumerio
