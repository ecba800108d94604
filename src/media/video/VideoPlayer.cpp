#include "media/video/VideoPlayer.h"

#include "platform/graph/files/AudioSink.h"
#include "platform/graph/files/Decoder.h"

namespace ilumerio {

using graph::Track;

VideoPlayer::VideoPlayer(Notify notify, std::string speakerDevice)
    : m_Notify(std::move(notify)), m_SpeakerDevice(std::move(speakerDevice)) {
    m_Demuxer.SetStallHandler([this](bool stalled) { SetBuffering(stalled); });
    m_Graph.SetEventHandler([this](graph::Event event) {
        if (m_Demuxer.IsAborted() || m_Ended.exchange(true)) return;
        m_Notify(event == graph::Event::Complete ? ChannelEventCode::PlaybackFinished
                                                 : ChannelEventCode::PlaybackStopped);
    });
}

bool VideoPlayer::Open(const std::string& url, VideoSourceKind kind) {
    using Reach = graph::Demuxer::Reach;
    if (!m_Demuxer.Open(url, kind == VideoSourceKind::Stream ? Reach::NetworkOnly : Reach::Anywhere) || !BuildGraph())
        return false;
    if (m_Screen) m_Notify(ChannelEventCode::VideoPresent);
    return true;
}

bool VideoPlayer::Open(graph::ByteSource& source, MediaKind kind) {
    return ContainerOf(kind) && m_Demuxer.Open(source, ContainerOf(kind)) && BuildGraph();
}

bool VideoPlayer::BuildGraph() {
    auto sound = graph::Decoder::Open(m_Demuxer, Track::Audio);
    auto speaker = std::make_unique<graph::AudioSink>(m_SpeakerDevice);
    // Without a sound device a film is still worth seeing.
    const bool audible = sound && speaker->Connect(sound->OutputFormat());
    if (audible) {
        m_Graph.Connect(m_Graph.Add(std::move(sound)), m_Graph.Add(std::move(speaker)));
    } else {
        m_Demuxer.Deselect(Track::Audio);
    }

    if (auto pictures = graph::Decoder::Open(m_Demuxer, Track::Video)) {
        if (!audible) pictures->LeadClock();
        m_Screen = &m_Graph.Add<graph::VideoSink>();
        return m_Graph.Connect(m_Graph.Add(std::move(pictures)), *m_Screen);
    }
    return audible;
}

bool VideoPlayer::Start(const WindowPlacement& placement) {
    if (m_Screen) {
        const ViewArea& area = placement.area;
        m_Screen->SetOwner(placement.parent);
        m_Screen->SetRect({area.Left, area.Top, area.Left + area.Width, area.Top + area.Height});
    }
    return !m_Demuxer.IsAborted() && Play();
}

bool VideoPlayer::Resume() {
    if (m_Graph.GetState() != graph::Graph::State::Stopped) return false;
    m_Demuxer.SetAborted(false);
    return Play();
}

bool VideoPlayer::Play() {
    m_Ended = false;
    m_Notify(ChannelEventCode::PlaybackStarted);
    return m_Graph.Run();
}

void VideoPlayer::Stop() {
    Abort();
    m_Graph.Stop();
}

void VideoPlayer::SetBuffering(bool buffering) {
    buffering ? m_Graph.GetClock()->Hold() : m_Graph.GetClock()->Resume();
    if (!m_Demuxer.IsAborted()) m_Notify(buffering ? ChannelEventCode::Buffering : ChannelEventCode::BufferingEnded);
}

}  // namespace ilumerio
