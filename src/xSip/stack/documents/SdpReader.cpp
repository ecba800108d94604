/*
 * Reads a peer's SDP into a `SipCall`. `ParseSDP` first marks the media as absent, then finds the
 * last media line of each kind and has an `SdpReader` negotiate collaboration, audio and video, in
 * that order, against the account's codecs. The first medium that is present but cannot be agreed
 * fails the whole SDP, and the call then keeps what was written up to that point. The readers work
 * on views into the SDP text, which must therefore outlive the reader.
 */
#include "xSip/stack/documents/SdpReader.h"

#include <algorithm>
#include <bitset>
#include <charconv>
#include <cstring>
#include <map>

#include "network/MaskSecrets.h"
#include "xSip/message/Fields.h"
#include "xSip/message/sdp/Codec.h"
#include "xUtil/Log.h"
#include "xUtil/text/Text.h"

namespace ilumerio::sip_stack {
namespace {

// An RTP payload type has seven bits, so it runs from 0 to 127.
constexpr int kPayloadNumbers = 128;

/// What follows the last occurrence of `marker`.
std::optional<std::string_view> AfterLast(std::string_view text, std::string_view marker) {
    // Looking back for the first character alone, and comparing only there, is far cheaper than comparing the whole
    // marker at every place.
    for (size_t end = text.size(); end > 0;) {
        // Searches only the first `end` bytes. As `end` moves to each hit that fails, the range
        // shrinks every round and the loop ends.
        const void* found = memrchr(text.data(), marker.front(), end);
        if (!found) break;
        const auto at = static_cast<size_t>(static_cast<const char*>(found) - text.data());
        if (text.substr(at).starts_with(marker)) return text.substr(at + marker.size());
        end = at;
    }
    return std::nullopt;
}

// SDP lines end in CR LF, so the CR has to go as well. Callers take an empty result as a missing
// line.
std::string RestOfLine(std::string_view text, std::string_view marker) {
    std::string rest = TextBetween(text, marker, "\n");
    TrimRight(rest, "\r");
    return rest;
}

/// Calls `visit` with each payload of the media line that follows `profile`, stopping where it returns true.
template <typename Visit>
void ForEachPayload(std::string_view text, std::string_view profile, Visit visit) {
    // For "m=audio 4000 RTP/AVP 0 8 101", the words visited are "0", "8" and "101"; trimming
    // removes the CR behind the last.
    ForEachWord(Trimmed(ViewBetween(text, profile, "\n")), ' ', visit);
}

/// "a=rtpmap:<payload> ", with which the payload's own line begins.
class RtpmapMarker {
public:
    explicit RtpmapMarker(int payload) {
        constexpr std::string_view kStart = "a=rtpmap:";
        std::copy(kStart.begin(), kStart.end(), m_Text);
        // One byte is held back for the blank. The start takes 9 bytes and an `int` at most 11, so
        // with the blank 21 of the 24 are used. The blank matters: without it, payload 9 would
        // also match the line of payload 97.
        char* end = std::to_chars(m_Text + kStart.size(), m_Text + sizeof m_Text - 1, payload).ptr;
        *end++ = ' ';
        m_Size = static_cast<size_t>(end - m_Text);
    }

    // The view points into this object, so a temporary marker serves only within the expression
    // that makes it.
    operator std::string_view() const { return {m_Text, m_Size}; }

private:
    char m_Text[24];
    size_t m_Size;
};

std::string AudioCodecName(std::string_view section, int payload) {
    const std::string_view name = ViewBetween(section, RtpmapMarker(payload), "/");
    // For "a=rtpmap:0 pcmu/8000" this is "PCMU". Upper case lets callers compare names whatever
    // the peer's spelling.
    if (!name.empty()) return ToUpper(Trimmed(name));
    // A static payload type needs no "a=rtpmap:" line.
    for (const char* fixed : {"PCMU", "GSM-FR", "PCMA", "G729"}) {
        // The name counts only if its number is the one asked for; any other payload without a map
        // stays nameless.
        if (Codec::PayloadTypeOfName(fixed) == payload) return fixed;
    }
    return {};
}

/// The payload type of the media line that `section` maps to "telephone-event/8000", if it has one.
std::optional<int32_t> EventPayloadType(std::string_view section, std::string_view mediaLine) {
    std::optional<int32_t> found;
    ForEachPayload(mediaLine, Contains(mediaLine, "RTP/SAVP") ? "RTP/SAVP" : "RTP/AVP", [&](std::string_view text) {
        const int payload = ToInt(text);
        if (!IsDigit(text[0]) || AudioCodecName(section, payload) != "TELEPHONE-EVENT") return false;
        const std::string_view map = ViewBetween(section, RtpmapMarker(payload), "\n");
        // A map to another clock rate, such as "telephone-event/48000", is passed over and the
        // search goes on to the next payload.
        if (Trimmed(TextAfter(map, "/")) == "8000") found = payload;
        return found.has_value();
    });
    return found;
}

/// "a=crypto:<tag> <suite> inline:<key>|<lifetime>"
void ReadCrypto(std::string_view section, std::string_view mediumName, CryptoInfo& crypto) {
    const std::string line = RestOfLine(section, "a=crypto:");
    if (IsLogging(LogModule::Sip)) Log(LogModule::Sip, "%s Crypto Header in SDP=[%s]", mediumName, MaskSecrets(line));
    if (Trimmed(line).empty()) {
        // Suite and key keep their earlier values here, so they mean something only while
        // `Enabled` is set.
        crypto.Enabled = false;
        return;
    }
    const auto fields = Split(Trimmed(line), ' ');
    crypto.Enabled = !fields[0].empty();
    if (fields.size() > 1) crypto.Suite = fields[1];
    // From "1 AES_CM_128_HMAC_SHA1_80 inline:abc|2^20", the suite is the second word and the key
    // is "abc".
    if (fields.size() > 2) crypto.Key = TextBetween(fields[2], "inline:", "|");
}

/// "user:ssrc|" for each "a=party<index>:user;ssrc=<ssrc>", in the order of the indexes.
std::string ReadParties(std::string_view sdp) {
    constexpr std::string_view kPrefix = "a=party";
    const int count = ToInt(RestOfLine(sdp, "a=parties:"));
    std::map<int, std::string> lines;
    for (const std::string& line : Split(sdp, '\n')) {
        // The "a=parties:" line does not begin with this prefix, so the count is not mistaken for
        // a party.
        if (!line.starts_with(kPrefix)) continue;
        const auto [number, value] = SplitAtFirst(Trimmed(line).substr(kPrefix.size()), ":");
        const int index = ToInt(number);
        // With a count of 2, indexes 0 and 1 are taken and 2 is not. Comparing the digits again
        // rejects spellings such as "01", and `try_emplace` keeps the first of two lines with the
        // same index.
        if (index >= 0 && index < count && number == std::to_string(index)) lines.try_emplace(index, value);
    }

    std::string parties;
    // The map is ordered by number, so party 10 comes after party 9. "a=party0:alice;ssrc=77" adds
    // "alice:77|".
    for (const auto& [index, value] : lines) {
        const auto [party, parameters] = SplitAtFirst(value, ";");
        if (!value.empty()) parties += party + ":" + TextAfter(parameters, "ssrc=") + "|";
    }
    return parties;
}

/// Each `Read` is given the text from its medium's port on, and fails when no codec can be agreed.
class SdpReader {
public:
    SdpReader(std::string_view sdp, Codec codec, SipCall& call) : m_Sdp(sdp), m_Codec(std::move(codec)), m_Call(call) {
        // The last connection line wins, wherever it stands; without one the address is empty.
        const std::string_view connection = AfterLast(sdp, "c=IN IP4 ").value_or("");
        m_Address = connection.substr(0, connection.find_first_of("\r\n"));
    }

    bool ReadCollaboration(std::string_view section) {
        std::string_view payload = ViewBetween(section, "a=rtpmap:", " ");
        // When the first mapped payload is not among the account's codecs, the payloads of the
        // RTP/AVP line are searched for the first that stands for collaboration.
        if (!m_Codec.HasAudioCodec(payload)) {
            payload = {};
            ForEachPayload(m_Sdp, "RTP/AVP", [&](std::string_view offered) {
                if (Codec::IsCollaborationPayload(offered)) payload = offered;
                return !payload.empty();
            });
            if (payload.empty()) return false;
        }

        SdpMedia& collab = m_Call.collab;
        collab.FileName = RestOfLine(m_Sdp, "a=file:");
        // Without this line the earlier size stays, whereas the file name above is overwritten
        // even by an empty one.
        if (const auto size = RestOfLine(m_Sdp, "a=bytes:"); !size.empty()) collab.FileSize = ToInt(size);
        collab.Mode = Contains(m_Sdp, "a=control:full") ? ShareMode::FullControl : ShareMode::ViewOnly;
        // Once set, this stays set through later SDPs of the call, since nothing here clears it.
        collab.DesktopShare |= Contains(m_Sdp, "a=share:desktop");
        Take(collab, section, payload);
        return true;
    }

    bool ReadAudio(std::string_view section) {
        Log(LogModule::Sip, "SipStack::ParseSDP\tProcessing m=audio line.");
        const std::string_view mediaLine = section.substr(0, section.find('\n'));
        // Only dial-out calls look for the secure profile. "RTP/SAVP" does not contain "RTP/AVP",
        // so a line that offers nothing but the secure one yields no payloads on the main account.
        const bool secure = m_Call.useDialoutConfig && Contains(mediaLine, "RTP/SAVP");
        std::bitset<kPayloadNumbers> tried;
        bool agreed = false;
        // The peer's order decides: from "8 0" with an account that has only PCMU, PCMA at 8 is
        // passed over and 0 is agreed.
        ForEachPayload(mediaLine, secure ? "RTP/SAVP" : "RTP/AVP", [&](std::string_view text) {
            const int payload = ToInt(text);
            // The digit test rules out negative numbers and the limit keeps the index within
            // `tried`.
            if (!IsDigit(text[0]) || payload >= kPayloadNumbers) return false;
            // A repeated number would only give the same answer, so the section is searched at
            // most once for each of the 128.
            if (tried[static_cast<size_t>(payload)]) return false;
            tried.set(static_cast<size_t>(payload));

            const std::string name = AudioCodecName(section, payload);
            if (!m_Codec.HasAudioCodec(name)) return false;
            ReadCrypto(section, "Audio", m_Call.audio.RemoteCrypto);
            Log(LogModule::Sip, "SipStack::ParseSDP\tFound codec %s.", name);
            TakeRtp(m_Call.audio, section, name, payload);
            // RFC 4733 2.5: key presses go in RTP only to a standard end that offers them. Peers take them at 101.
            if (m_Call.useDialoutConfig) m_Call.audio.PeerEventPayloadType = EventPayloadType(section, mediaLine);
            m_Call.audioConference = Contains(m_Sdp, "a=audioconf:true");
            agreed = true;
            return true;
        });
        return agreed;
    }

    bool ReadVideo(std::string_view section) {
        Log(LogModule::Sip, "SipStack::ParseSDP\tProcessing m=video line.");
        SdpMedia& video = m_Call.video;
        // The section starts right behind "m=video ", so its leading number is the port.
        video.Port = ToInt(section);
        if (video.Port == 0) {
            // Present with port 0 is how a peer takes its video out of the call.
            video.MediaValid = Contains(section, "a=inactive");
            // A port of 0 is no failure, so the other media are kept; `ParseSDP` does not count
            // such a video as a live medium.
            return true;
        }

        Log(LogModule::Sip, "SipStack::ParseSDP\tDoing video codec negotiation.");
        // Negotiation gets the text with its "m=video" still in front, which `section` has lost.
        // The search cannot fail, because `section` was found by the same words.
        const auto choice = m_Codec.VideoCodecNegotiation(m_Sdp.substr(m_Sdp.find("m=video")));
        if (!choice) return false;
        video.Resolution = static_cast<int32_t>(choice->format.Size);
        video.FrameRate = choice->format.FrameRate;
        video.VideoCodec = choice->format.Name;
        Log(LogModule::Sip, "SipStack::ParseSDP\tFound codec %s. Resolution: %d. FrameRate = %d.", video.VideoCodec,
            video.Resolution, video.FrameRate);
        TakeRtp(video, section, video.VideoCodec, choice->peerPayloadType);

        if (Contains(m_Sdp, "a=videoconf:true")) {
            m_Call.conferenceAttributes += ReadParties(m_Sdp);
            // Like the desktop flag, this can be switched on by an SDP but not off.
            m_Call.autoEngage |= Contains(m_Sdp, "a=autoengage");
        } else {
            m_Call.conferenceAttributes.clear();
        }
        ReadCrypto(section, "Video", video.RemoteCrypto);
        return true;
    }

private:
    void Take(SdpMedia& medium, std::string_view section, std::string_view codecName) const {
        medium.MediaValid = true;
        medium.Address = m_Address;
        medium.Port = ToInt(section);
        medium.CodecId = Codec::IdFromName(codecName);
    }

    void TakeRtp(SdpMedia& medium, std::string_view section, std::string_view codecName, int peerPayload) const {
        Take(medium, section, codecName);
        // The two numbers may differ: `PayloadType` follows from the codec, while
        // `PeerPayloadType` is the one the peer gave it in this SDP.
        medium.PayloadType = Codec::PayloadType(medium.CodecId);
        medium.PeerPayloadType = peerPayload;
    }

    const std::string_view m_Sdp;
    const Codec m_Codec;
    SipCall& m_Call;
    std::string m_Address;  ///< One serves all the media.
};

}  // namespace

bool ParseSDP(std::string_view sdp, const SipStackConfig& account, const VideoFormats& formats, SipCall& call) {
    if (IsLogging(LogModule::Sip)) {
        Log(LogModule::Sip, "SipStack::ParseSDP\t\tacodecs: %s. vcodecs: %s. sdp = %s.", account.audioCodecs,
            account.videoCodecs, MaskSecrets(sdp));
    }
    // A medium that this SDP leaves out must not stay valid from an earlier one. Only these flags
    // are reset; address, port and codec keep their old values.
    for (SdpMedia* medium : {&call.audio, &call.video, &call.collab}) {
        medium->MediaValid = false;
        medium->RemoteCrypto.Enabled = false;
    }

    SdpReader reader(sdp, Codec(account.audioCodecs, account.videoCodecs, formats), call);
    // A missing medium is skipped; only one that is present can fail.
    if (const auto section = AfterLast(sdp, "m=collaboration "); section && !reader.ReadCollaboration(*section))
        return false;
    if (const auto section = AfterLast(sdp, "m=audio "); section && !reader.ReadAudio(*section)) return false;
    if (const auto section = AfterLast(sdp, "m=video "); section && !reader.ReadVideo(*section)) return false;
    // A video with port 0 and "a=inactive" is marked valid, yet an SDP that holds nothing else
    // gives false.
    return call.collab.MediaValid || call.audio.MediaValid || (call.video.MediaValid && call.video.Port != 0);
}

}  // namespace ilumerio::sip_stack
