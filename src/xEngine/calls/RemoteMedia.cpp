/*
 * Translates a peer's session description into the fields of a call record. RecordOfOffer builds a
 * whole record for an incoming offer, while CopyDescription and CopyStream update the remote end
 * of an existing one. Stream A holds the main stream and V the second: audio and video for a call,
 * collaboration data and voice for a session. The codec table decides which service a
 * collaboration stream stands for.
 */
#include "xEngine/calls/RemoteMedia.h"

#include <algorithm>

#include "xEngine/calls/CallRecords.h"
#include "xEngine/calls/Conference.h"
#include "xEngine/calls/ReceivedFilePath.h"

namespace ilumerio {
namespace {

struct KnownCodec {
    CodecId id;
    std::string_view name;
    // Ordinary audio and video codecs keep this default, so only the collaboration rows name a
    // service.
    CollabType service = CollabType::Call;
};

constexpr KnownCodec kCodecs[] = {
    {CodecId::G729, "G729"},
    {CodecId::Pcmu, "PCMU"},
    {CodecId::Pcma, "PCMA"},
    {CodecId::Ilbc, "ILBC"},
    {CodecId::Speex, "SPEEX"},
    {CodecId::Gsm, "GSM-FR"},
    {CodecId::AmrNb, "AMRNB"},
    {CodecId::H263, "H263"},
    {CodecId::H263Plus, "H263-1998"},
    {CodecId::H264, "H264"},
    {CodecId::Mpeg4, "MP4V-ES"},
    {CodecId::H261, "H261"},
    {CodecId::AppShare, "APPSH", CollabType::AppShare},
    {CodecId::FileTransfer, "FTRAN", CollabType::FileTransfer},
    {CodecId::DesktopShare, "DSKSH", CollabType::DesktopShare},
    {CodecId::AudioStream, "ASTRM", CollabType::AudioStream},
    {CodecId::VideoStream, "VSTRM", CollabType::VideoStream},
    {CodecId::AlbumShare, "ALBUM", CollabType::AlbumShare},
};

// Gives null for an id outside the table. CollabTypeOf then answers Call, and CopyStream keeps the
// earlier codec name.
const KnownCodec* FindCodec(CodecId id) {
    const KnownCodec* found = std::ranges::find(kCodecs, id, &KnownCodec::id);
    return found == std::end(kCodecs) ? nullptr : found;
}

CallCollabInfo CollabOfOffer(const SdpMedia& offer, std::string_view downloadFolder) {
    CallCollabInfo collab;
    collab.IsCollab = true;
    collab.Type = CollabTypeOf(offer.CodecId);
    if (IsShare(collab.Type)) {
        collab.Mode = offer.Mode;
        // The flag marks an application share that shows the whole desktop; a session of type
        // DesktopShare does not get it.
        collab.DesktopShare = collab.Type == CollabType::AppShare && offer.DesktopShare;
    } else if (IsActivity(collab.Type)) {
        collab.FileSize = offer.FileSize;
        // Only a file transfer's name becomes a path in the download folder. Other activities keep
        // the name as offered.
        collab.Path =
            collab.Type == CollabType::FileTransfer ? ReceivedFilePath(downloadFolder, offer.FileName) : offer.FileName;
    }
    return collab;
}

}  // namespace

CollabType CollabTypeOf(CodecId codec) {
    const KnownCodec* known = FindCodec(codec);
    return known ? known->service : CollabType::Call;
}

bool HasSecondStream(const SessionDescription& description) {
    // Audio is the second stream of a session but the first of a call, so a description with audio
    // alone gives false unless collaboration is present.
    return description.Collab.MediaValid ? description.Audio.MediaValid : description.Video.MediaValid;
}

void CopyStream(const SdpMedia& from, CallMedia& to) {
    to.RemoteAddress = from.Address;
    to.RemotePort = from.Port;
    if (const KnownCodec* codec = FindCodec(from.CodecId)) to.CodecName = codec->name;
    to.PayloadType = from.PayloadType;
    to.PeerPayloadType = from.PeerPayloadType;
    to.PeerEventPayloadType = from.PeerEventPayloadType;
    to.Resolution = from.Resolution;
    to.FrameRate = from.FrameRate;
}

void CopyKeys(const SdpMedia& from, CallMedia& to) {
    // Our local key protects what we send, the peer's what we receive.
    to.TxCrypto = from.LocalCrypto;
    to.RxCrypto = from.RemoteCrypto;
}

void CopyDescription(const SessionDescription& from, CallRecord& to) {
    const bool session = from.Collab.MediaValid;
    CopyStream(session ? from.Collab : from.Audio, to.A);
    // Returns before the flags, which are only ever set here. A later description without video
    // therefore does not clear HasVideo.
    if (!HasSecondStream(from)) return;
    CopyStream(session ? from.Audio : from.Video, to.V);
    (session ? to.SessionHasVoice : to.HasVideo) = true;
}

CallRecord RecordOfOffer(const std::string& callId, const SessionDescription& offer, std::string_view downloadFolder) {
    CallRecord call = NewCallRecord();
    call.CallId = callId;
    call.State = CallState::Alerting;
    call.Incoming = true;
    call.RemoteSipId = offer.RemoteSipId;
    call.RemoteSdp = offer;
    call.P2P.MediaKey = offer.MediaKey;
    // Either sign is enough: an offer that came from the server counts as plain SIP even if it
    // carries a media key.
    if (offer.FromServer || offer.MediaKey.empty()) MarkPlainSipPeer(call);
    CopyDescription(offer, call);

    if (offer.Collab.MediaValid) {
        // Replaces the whole Collab part. SessionHasVoice, set by CopyDescription, lies outside it
        // and survives.
        call.Collab = CollabOfOffer(offer.Collab, downloadFolder);
        return call;
    }
    // CopyDescription copies no keys. Only the receiving ones are taken from the offer here, and a
    // session has already returned without them.
    call.A.RxCrypto = offer.Audio.RemoteCrypto;
    call.V.RxCrypto = offer.Video.RemoteCrypto;
    // A party list counts only with video. VideoConference and the layout's flag are set together,
    // and OpenVideoPath needs both to choose the receiving side.
    if (call.HasVideo && !offer.Parties.empty()) {
        call.Collab.VideoConference = call.V.Layout.Conference = true;
        call.V.Layout.Parties = ParseParties(offer.Parties);
    }
    return call;
}

}  // namespace ilumerio
