// The audio engine on a test host: audio-peer ADDRESS MEDIA-KEY [MICROPHONE SPEAKER [MICROPHONE-VOLUME]], the volume
// 100 unless it is given, and the system's own when it is empty.
// Each input line is "command call name=value...", and is answered with "done" and a result.

#include <iostream>
#include <sstream>

#include "xAudio/Audio.h"
#include "xUtil/text/Text.h"

using namespace ilumerio;

namespace {

using Options = std::map<std::string, std::string>;

// Options that were not given read as empty strings, since `[]` adds them to the map; that is why
// it is not const.
void Open(Audio& audio, CallRecord& call, Options& options) {
    CallMedia& media = call.A;
    media.LocalPort = ToInt(options["port"]);
    media.RemoteAddress = options["to"];
    media.RemotePort = ToInt(options["toport"]);
    media.CodecName = options["codec"];
    media.PeerPayloadType = options.contains("type") ? ToInt(options["type"]) : -1;
    media.HeaderEncrypt = !options.contains("plain");
    media.PlainSipPeer = options.contains("plain");
    media.ConferenceLeg = options.contains("conference");
    media.TxCrypto = {options.contains("suite"), options["suite"], options["txkey"]};
    media.RxCrypto = {options.contains("suite"), options["suite"], options["rxkey"]};
    call.P2P.MediaKey = options["key"];
    // Asked before the next line looks the address up, which would add the key and make it seem
    // given.
    call.P2P.Relay = call.P2P.ViaRelayServer = options.contains("relay");
    call.P2P.RelayLinkAddress = options["relay"];
    call.P2P.RelayLinkPort = ToInt(options["relayport"]);
    // Fixed rather than taken from an option, so any two peers hold the same headers.
    call.P2P.ARoutingHdr.fill('A');
    call.P2P.VRoutingHdr.fill('V');
    audio.CutCallPath(call, media, call.P2P, options.contains("session"), options["heldwith"]);
}

// The two recording starts answer with their own result. Everything else, an unknown command
// included, falls through to the last line and answers with the call's channel, read again there
// because the command may have changed it.
int Run(Audio& audio, const std::string& command, CallRecord& call, Options& options) {
    const int32_t channel = call.A.Channel;
    if (command == "record") return audio.StartCallRecording(options["path"], channel);
    if (command == "voice") return audio.StartVoiceRecording(options["path"]);
    if (command == "open") Open(audio, call, options);
    if (command == "close") audio.DropMediaPath(call.A);
    if (command == "hold") audio.HoldChannel(call.A);
    if (command == "resume") audio.ResumeChannel(call.A);
    if (command == "mute") audio.MuteChannel(call.A);
    if (command == "unmute") audio.UnmuteChannel(call.A);
    if (command == "music") audio.MusicOnHold(channel, options.contains("path"), options["path"]);
    // Needs a key that is not empty, and sends its first character alone.
    if (command == "digit") audio.DTMF(channel, options["key"].at(0), true);
    if (command == "stoprecord") audio.StopCallRecording(channel);
    if (command == "stopvoice") audio.StopVoiceRecording();
    if (command == "speaker") audio.SetSpeakerVolume(ToInt(options["percent"]));
    if (command == "microphone") audio.SetMicVolume(ToInt(options["percent"]));
    return call.A.Channel;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    // Noted before the resize, after which a volume left out and an empty one look the same.
    const bool volumeGiven = arguments.size() > 4;
    arguments.resize(5);
    Audio audio(arguments[0], arguments[1]);
    // The command line has the microphone before the speaker, the reverse of the order here.
    const bool ready = audio.Init(
        {.speaker = arguments[3], .microphone = arguments[2], .microphoneVolume = volumeGiven ? arguments[4] : "100"});
    // Flushed, so that whoever drives this through a pipe sees it at once. A failed start prints 0
    // and commands are still read.
    std::cout << "ready " << ready << std::endl;

    std::map<std::string, CallRecord> calls;
    for (std::string line; std::getline(std::cin, line);) {
        std::istringstream words(line);
        std::string command, call;
        // The second word is always the call's name, even for commands that use no call, so
        // options begin at the third.
        words >> command >> call;
        Options options;
        for (std::string word; words >> word;)
            options.insert(SplitAtFirst(word, "="));
        // A name not seen before gets a new record, which later lines with that name share.
        const int result = Run(audio, command, calls[call], options);
        std::cout << "done " << result << std::endl;
    }
}
