#pragma once

#include <string>

#include "media/sound/PlaybackListener.h"

namespace ilumerio {

/// Reads a station's answer from blocks that may be cut anywhere, and parts its audio from its metadata.
class IcyParser {
public:
    enum class State { Header, Streaming, Redirected, Refused };

    /// Appends the audio in `block` to `audio`, and tells `listener` of the station and its titles.
    State Feed(std::string_view block, std::string& audio, PlaybackListener& listener);

    const std::string& RedirectUrl() const { return m_RedirectUrl; }

private:
    State HandleHttpHeader();
    void ParseIcyHeaders(std::string_view header, PlaybackListener& listener);
    void Demultiplex(std::string_view block, std::string& audio, PlaybackListener& listener);

    State m_State = State::Header;
    std::string m_Header;
    std::string m_RedirectUrl;

    size_t m_Interval = 0;  ///< Audio bytes between two metadata blocks; 0 without metadata.
    size_t m_AudioLeft = 0;
    size_t m_MetadataLeft = 0;
    std::string m_Metadata;
};

}  // namespace ilumerio
