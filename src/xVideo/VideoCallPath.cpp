#include "xVideo/VideoCallPath.h"

#include "xSRTP/SrtpSession.h"
#include "xUtil/Log.h"
#include "xUtil/text/Coding.h"
#include "xVideo/VideoRoute.h"

namespace ilumerio {
namespace {

constexpr int kMinEncoderRate = 15;
constexpr int kReceiveRate = 30;

const char* Text(bool value) {
    return value ? "true" : "false";
}

graph::Rect RectOf(const char* side, const VideoPane& pane) {
    Log(LogModule::Video, "%s::left=%d, top=%d, right = %d, bottom = %d", side, pane.Left, pane.Top, pane.Right,
        pane.Bottom);
    return {pane.Left, pane.Top, pane.Right, pane.Bottom};
}

void SetAddresses(VideoApi& api, const CallMedia& media, const CallRelayInfo& relay) {
    Log(LogModule::Video, "setAddressRX IP=%s Port = %d\n", media.LocalAddress, media.LocalPort);
    api.setAddressRX(media.LocalAddress, media.LocalPort);

    const VideoRoute route = VideoRoute::Of(media, relay);
    if (route.IsRelayed()) {
        Log(LogModule::Video, "p2p.Relay: p2p.RelayAddr.Ip=%s Port = %d\n", relay.RelayLinkAddress,
            relay.RelayLinkPort);
        Log(LogModule::Video, "p2p.Relay: p2p.PinholeAddr.Ip=%s Port = %d\n", relay.RelayServerAddress,
            relay.RelayServerPort);
    } else {
        Log(LogModule::Video, "%s setAddressTX IP=%s Port = %d\n", relay.Relay ? "p2p.Valid No relay:" : "p2p invlaid",
            media.RemoteAddress, media.RemotePort);
    }
    api.setAddressTX(route.destination.AddressText(), route.destination.port);
    api.setRelayHeader(route.relayHeader);
}

VideoKeyType KeyTypeOf(const std::string& suite) {
    switch (SrtpProfileOfSuite(suite)) {
    case SrtpProfile::Sha1_80:
        return VideoKeyType::SrtpSha1Tag80;
    case SrtpProfile::Sha1_32:
        return VideoKeyType::SrtpSha1Tag32;
    default:
        return VideoKeyType::Other;
    }
}

void SetKeys(VideoApi& api, const CallMedia& media, const CallRelayInfo& relay) {
    if (!relay.MediaKey.empty()) {
        const VideoKey key{ToBytes(relay.MediaKey), VideoKeyType::Blowfish};
        api.setKeys(key, key);
    } else if (media.TxCrypto.Enabled) {
        const VideoKeyType type = KeyTypeOf(media.TxCrypto.Suite);
        api.setKeys({ToBytes(Base64Decode(media.TxCrypto.Key)), type},
                    {ToBytes(Base64Decode(media.RxCrypto.Key)), type});
    }
}

void StartReceiving(VideoApi& api, const CallMedia& media, const CameraFormat& format) {
    api.setRXVideoResolution(format.size.width, format.size.height, kReceiveRate);
    api.configureRXDecoder(format.codec, media.PayloadType);
    api.setRXWindow(media.Layout.Remote.Parent);
    api.setRXWindowRect(RectOf("REMOTE", media.Layout.Remote));
    const bool created = api.createRXChannel();
    Log(LogModule::Video, "m_VideoApi->createRXChannel()=%s\n", Text(created));
    api.PlayRX();
}

bool StartSending(VideoApi& api, const CallMedia& media, const VideoEncoding& encoding) {
    Log(LogModule::Video, "configureTXEncoder = EFR=%d BR=%d GOP=%d RTP=%d\n", encoding.frameRate, encoding.bitRate,
        encoding.gop, encoding.payloadType);
    api.configureTXEncoder(encoding);
    api.setTXWindow(media.Layout.Local.Parent);
    api.setTXWindowRect(RectOf("LOCAL", media.Layout.Local));
    const bool playing = api.createTXChannel() && api.PlayTX();
    Log(LogModule::Video, "m_VideoApi->PlayTX returned %s.", Text(playing));
    api.bringLocalVideoToTop();
    return playing;
}

}  // namespace

bool StartCallPath(VideoApi& api, const CallMedia& media, const CallRelayInfo& relay, const CameraFormat& format,
                   const std::optional<std::string>& cameraName) {
    const VideoEncoding encoding{
        .codec = format.codec,
        .frameRate = std::max(media.FrameRate, kMinEncoderRate),
        .bitRate = format.codec == VideoCodecType::H264 ? format.bitRate / 2 : format.bitRate,
        .gop = format.gop,
        .payloadType = media.PeerPayloadType,
    };
    Log(LogModule::Video, "setRXVideoResolution WD = %d HT = %d EFR = %d\n", format.size.width, format.size.height,
        encoding.frameRate);
    Log(LogModule::Video, "m_Direction = %s", cameraName ? "DIRECTION_BOTH" : "DIRECTION_RECVONLY");
    Log(LogModule::Video, "Local Handle = %d  Remote Handle=%d\n", media.Layout.Local.Parent,
        media.Layout.Remote.Parent);
    Log(LogModule::Video, "Codec = %s\n", media.CodecName);

    SetAddresses(api, media, relay);
    SetKeys(api, media, relay);
    StartReceiving(api, media, format);
    if (!cameraName) return false;
    api.setCaptureFormat(format.size.width, format.size.height, format.frameRate, *cameraName);
    return StartSending(api, media, encoding);
}

}  // namespace ilumerio
