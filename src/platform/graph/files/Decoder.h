#pragma once

#include <memory>
#include <thread>

#include "platform/graph/Filter.h"
#include "platform/graph/files/Demuxer.h"

struct AVFrame;

namespace ilumerio::graph {

/// The source of one track of a film, as I420 pictures or PCM, with a thread of its own. Damaged packets are skipped.
/// Abort the demuxer, which must outlive it, before stopping the graph.
class Decoder final : public Filter {
public:
    /// Null when there is no such track, or no codec for it.
    static std::unique_ptr<Decoder> Open(Demuxer& demuxer, Track track);

    /// For `Open`.
    Decoder(Demuxer& demuxer, Track track);
    ~Decoder() override;

    bool Start() override;
    void Stop() override { m_Thread = {}; }

    /// For pictures without sound: the clock then follows this track through delays and jumps.
    void LeadClock() { m_LeadsClock = true; }

private:
    struct Codec;

    bool Prepare();
    void Decode(const std::stop_token& stop);
    void DeliverFrame(const AVFrame& frame);
    std::vector<uint8_t> ConvertPicture(const AVFrame& frame);
    std::vector<uint8_t> ConvertSound(const AVFrame& frame);

    Demuxer& m_Demuxer;
    const Track m_Track;
    std::unique_ptr<Codec> m_Codec;
    MediaTime m_NextTime{};
    bool m_LeadsClock = false;
    std::jthread m_Thread;
};

}  // namespace ilumerio::graph
