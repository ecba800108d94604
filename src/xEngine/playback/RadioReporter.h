#pragma once

#include <atomic>
#include <memory>

#include "media/sound/PlaybackListener.h"

namespace ilumerio {

class UiChannel;

/// Tells the radio's window how the station that the user chose is doing, from what the sound player hears of it.
/// Any thread may call.
class RadioReporter final : public PlaybackListener {
public:
    explicit RadioReporter(std::shared_ptr<UiChannel> ui) : m_Ui(std::move(ui)) {}

    /// A new station is being asked for.
    void OnTuning();

    void OnPlaybackEvent(ChannelEventCode code) override;
    void OnStreamInfo(const IcyStreamInfo& info) override;

private:
    const std::shared_ptr<UiChannel> m_Ui;
    std::atomic<bool> m_Playing = false;  ///< Since the last `OnTuning`.
};

}  // namespace ilumerio
