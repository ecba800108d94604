// Drives the sound player by lines, and prints its events, titles and answers.
//   play HANDLE PATH | loop HANDLE PATH | stop HANDLE | playing HANDLE | radio URL | silence
//   decode FILE OUTPUT    writes the file's PCM, and prints its format

#include <iostream>
#include <syncstream>

#include "media/SoundPlayer.h"
#include "media/sound/MediaFileInfo.h"
#include "media/sound/PlaybackListener.h"
#include "platform/system/Files.h"
#include "xUtil/text/FormatString.h"
#include "xUtil/text/Text.h"

using namespace ilumerio;

namespace {

// Keeps lines whole even if threads print at once: the temporary osyncstream gathers the line and
// passes it on, with its flush, when the statement ends.
void Print(const std::string& line) {
    std::osyncstream(std::cout) << line << std::endl;
}

struct Printer : PlaybackListener {
    void OnPlaybackEvent(ChannelEventCode code) override { Print(FormatString("event %d", code)); }
    void OnStreamTitle(const std::string& title) override { Print("title " + title); }
    void OnStreamInfo(const IcyStreamInfo& info) override { Print("station " + info.name); }
};

void Decode(const std::string& path, const std::string& output) {
    const auto source = OpenFileStreamSource(path);
    const auto decoder = AudioDecoder::Open(DetectMediaType(path), *source);
    // Leaves before the output is opened, so a file that cannot be decoded does not overwrite an
    // earlier result.
    if (!decoder) return Print("decoded nothing");
    const FileDescriptor file = OpenFile(output, OpenMode::Overwrite);
    // An empty piece ends the sound; each piece is written before the next read.
    for (ByteView piece; !(piece = decoder->Read()).empty();)
        file.WriteAll(piece);
    const AudioFormatInfo info = decoder->GetInfo();
    Print(FormatString("decoded %d %d %.2f %s", info.pcm.clockRate, info.pcm.channelCount, info.duration,
                       TrackTags::Decode(ReadMediaFileInfo(path)).title));
}

}  // namespace

int main() {
    // Declared before the player, and so destroyed after it: the radio gets a pointer to it.
    Printer printer;
    const auto player = SoundPlayer::Create();
    player->Start({});
    // Keeps std::cin from flushing std::cout at each read; Print flushes its own lines.
    std::cin.tie(nullptr);
    for (std::string line; std::getline(std::cin, line);) {
        auto word = Split(line, ' ');
        // Gives every line three words: missing ones are empty, and what follows the third is
        // dropped, so a path cannot hold a space.
        word.resize(3);
        // Echoes the command and the handle before the result, so a "stop 5" that succeeds prints
        // "stop 5 1".
        const auto answer = [&](bool result) { Print(FormatString("%s %s %d", word[0], word[1], result)); };
        if (word[0] == "play" || word[0] == "loop") answer(player->Play(word[2], word[1], {word[0] == "loop", true}));
        if (word[0] == "stop") answer(player->Stop(word[1]));
        if (word[0] == "playing") answer(player->IsPlaying(word[1]));
        if (word[0] == "radio") player->PlayInternetRadio(word[1], &printer);
        if (word[0] == "silence") player->StopInternetRadio();
        if (word[0] == "decode") Decode(word[1], word[2]);
    }
}
