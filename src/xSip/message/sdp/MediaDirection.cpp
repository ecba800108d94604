#include "xSip/message/sdp/MediaDirection.h"

#include <array>
#include <optional>

#include "xSip/message/Fields.h"
#include "xUtil/text/Text.h"

namespace ilumerio {
namespace {

constexpr std::array<std::string_view, 4> kNames = {"inactive", "sendonly", "recvonly", "sendrecv"};

constexpr MediaDirection Of(bool sends, bool receives) {
    return static_cast<MediaDirection>((sends ? 1 : 0) | (receives ? 2 : 0));
}

/// What the lines of one level say: those of the session, or those of one medium.
struct Level {
    std::optional<MediaDirection> direction;
    std::optional<bool> nowhere;  ///< Its connection address is 0.0.0.0.

    void Read(std::string_view line) {
        if (line.starts_with("c=")) nowhere = Trimmed(line) == "c=IN IP4 0.0.0.0";
        if (!line.starts_with("a=")) return;
        for (size_t i = 0; i < kNames.size(); ++i) {
            if (line.substr(2) == kNames[i]) direction = static_cast<MediaDirection>(i);
        }
    }
};

}  // namespace

std::string_view NameOf(MediaDirection direction) {
    return kNames[static_cast<size_t>(direction)];
}

MediaDirection AudioDirectionOf(std::string_view sdp) {
    Level session, other;
    std::optional<Level> audio;  ///< Of the last audio line, which is the one the codec is taken from.
    Level* level = &session;
    bool rejected = false;
    ForEachField(sdp, '\n', [&](std::string_view line) {
        while (line.ends_with('\r'))
            line.remove_suffix(1);
        if (line.starts_with("m=audio ")) {
            level = &audio.emplace();
            rejected = ToInt(line.substr(8)) == 0;
        } else if (line.starts_with("m=")) {
            level = &(other = {});
        } else {
            level->Read(line);
        }
    });
    if (!audio) return MediaDirection::SendReceive;
    if (rejected) return MediaDirection::Inactive;

    const MediaDirection asked = audio->direction.value_or(session.direction.value_or(MediaDirection::SendReceive));
    const bool nowhere = audio->nowhere.value_or(session.nowhere.value_or(false));
    return Of(Sends(asked), Receives(asked) && !nowhere);
}

MediaDirection AnswerTo(MediaDirection offered, MediaDirection ours) {
    return Of(Receives(offered) && Sends(ours), Sends(offered) && Receives(ours));
}

std::string WithDirection(std::string sdp, MediaDirection direction) {
    if (direction == MediaDirection::SendReceive) return sdp;
    ReplaceAll(sdp, "a=sendrecv", "a=" + std::string(NameOf(direction)));
    return sdp;
}

}  // namespace ilumerio
