/*
 * Runs the input through the sound decoders, the radio stream and playlist parsers, and the checks
 * of RTSP replies. Each gets the same text and starts afresh.
 */
#include "media/radio/IcyParser.h"
#include "media/radio/PlaylistParser.h"
#include "media/sound/AudioDecoder.h"
#include "network/rtsp/RtspRequests.h"

using namespace ilumerio;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto text = std::make_shared<const std::string>(AsText({data, size}));
    for (const SoundFileType type : {SoundFileType::Wav, SoundFileType::Mp3}) {
        const auto source = OpenMemoryStreamSource(text);
        const auto decoder = AudioDecoder::Open(type, *source);
        // A type that does not accept the input is skipped, and the other is still tried.
        if (!decoder) continue;
        decoder->Read();
        decoder->Seek(0.5);
        while (!decoder->Read().empty())
            decoder->GetInfo();
    }

    struct : PlaybackListener {
        void OnPlaybackEvent(ChannelEventCode) override {}
    } listener;
    IcyParser station;
    std::string audio;
    // Fed in two parts, so that the parser must carry its state across the cut: 5 bytes are split
    // into 2 and 3.
    station.Feed(text->substr(0, size / 2), audio, listener);
    station.Feed(text->substr(size / 2), audio, listener);
    PlaylistParser::Parse(*text);
    RtspRequests requests({});
    requests.CheckReply(*text);
    requests.ParseSetupReply(*text);
    return 0;
}
