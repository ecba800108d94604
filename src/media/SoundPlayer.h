#pragma once

#include <memory>
#include <string>

#include "model/SpeakerSettings.h"

namespace ilumerio {

class PlaybackListener;

/// The engine's player of tones, ring files, voice messages and internet radio. Each sound is known by a handle.
/// Any thread may call, and no call waits for a sound to end or for the network.
class SoundPlayer {
public:
    struct PlayOptions {
        bool loop = false;
        bool cache = false;  ///< Keeps the file in memory. A cached sound never plays twice at once.
    };

    static std::unique_ptr<SoundPlayer> Create();
    virtual ~SoundPlayer() = default;

    virtual void Start(const SpeakerSettings& speaker) = 0;

    // These two apply to the sounds started afterwards.
    virtual void Configure(const SpeakerSettings& speaker) = 0;
    virtual void SetOutputDevice(const std::string& device) = 0;

    /// Plays an MP3 or WAV file, in place of the sound that has `handle`. An empty handle is given a new value.
    /// False only for a cached sound that is playing already.
    virtual bool Play(const std::string& path, std::string& handle, PlayOptions options) = 0;

    /// False when no sound has the handle; true for an empty one.
    virtual bool Stop(const std::string& handle) = 0;
    virtual void StopByPrefix(const std::string& prefix) = 0;
    virtual bool IsPlaying(const std::string& handle) = 0;

    /// Stops the station that plays, fetches the playlist at `url` and plays its first entry. `listener`, which may be
    /// null, hears of the station and of nothing else.
    virtual bool PlayInternetRadio(const std::string& url, PlaybackListener* listener) = 0;
    virtual void StopInternetRadio() = 0;

    /// Ends every sound and the player's threads, for good.
    virtual void StopAll() = 0;
};

}  // namespace ilumerio
