/*
 * Chooses the sound for each stage of a call and plays it through the sound player under a handle.
 * The handle is kept in the call's ToneId, in the conference's id or by the caller, and StopTone
 * needs the same one to end the sound. Ring tones and ringback loop until then, while busy and key
 * tones play once.
 */
#include "xEngine/calls/media/CallTones.h"

#include "media/SoundPlayer.h"
#include "xUtil/text/FormatString.h"
#include "xUtil/text/Text.h"

namespace ilumerio {
namespace {

constexpr SoundPlayer::PlayOptions kOnce{.cache = true};
constexpr SoundPlayer::PlayOptions kRepeated{.loop = true, .cache = true};

void Play(const CallContext& context, const std::string& path, std::string& handle, SoundPlayer::PlayOptions options) {
    if (const auto player = context.components.soundPlayer.Get()) player->Play(path, handle, options);
}

bool IsPlaying(const CallContext& context, const std::string& handle) {
    const auto player = context.components.soundPlayer.Get();
    return player && player->IsPlaying(handle);
}

}  // namespace

void StartRinging(const CallContext& context, CallRecord& call) {
    const std::string personal = context.userData.GetRingTone(call.RemoteSipId);
    // A waiting call gets the beep even if its caller has a personal tone. Unlike the common
    // tones, the personal one is played without the cache option.
    if (!personal.empty() && !call.CallWaiting) return Play(context, personal, call.ToneId, {.loop = true});
    Play(context, context.host.TonePath(call.CallWaiting ? "callwaiting.mp3" : "ringing.mp3"), call.ToneId, kRepeated);
}

void StartRingback(const CallContext& context, CallSet& calls, CallRecord& call) {
    ConferenceEntry* conference = calls.FindConferenceOfCall(call.CallId);
    // Once a party has joined, ringback for further legs would sound over the running conference.
    if (conference && conference->HasConnectedParty()) return;
    std::string& handle = conference ? conference->ConferenceId : call.ToneId;
    // The legs share a handle, so the second one finds the tone playing and does not start it
    // again.
    if (!IsPlaying(context, handle)) Play(context, context.host.TonePath("ringback.mp3"), handle, kRepeated);
}

void PlayBusyTone(const CallContext& context) {
    // The handle is dropped on return, so nobody can stop this tone. That is why it must not loop.
    std::string handle;
    Play(context, context.host.TonePath("busy.wav"), handle, kOnce);
}

void StopTone(const CallContext& context, const std::string& handle) {
    if (const auto player = context.components.soundPlayer.Get(); player && !handle.empty()) player->Stop(handle);
}

void PlayKeyTone(const CallContext& context, char character, std::string& handle) {
    const std::optional<char> tone = KeyToneOf(character);
    // Returns before StopTone, so a character without a tone leaves the previous sound playing.
    if (!tone) return;
    StopTone(context, handle);
    Play(context, context.host.TonePath(FormatString("dtmf/%c.wav", *tone)), handle, kOnce);
}

std::optional<char> KeyToneOf(char character) {
    constexpr std::string_view kDigitOfLetter = "22233344455566677778889999";
    if (IsDigit(character)) return character;
    // The string has one digit for each letter from A to Z, and case makes no difference. For "s"
    // the index is 18, which gives 7; "Z" has index 25 and gives 9.
    if (IsLetter(character)) return kDigitOfLetter[static_cast<size_t>(character - (IsUpper(character) ? 'A' : 'a'))];
    if (character == '*') return 'S';
    if (character == '#') return 'P';
    return std::nullopt;
}

}  // namespace ilumerio
