#include "xVideo/VideoApi.h"

#include "xVideo/capture/CaptureDevices.h"
#include "xVideo/graphs/VideoRxGraph.h"
#include "xVideo/graphs/VideoTxGraph.h"
#include "xVideo/rtp/VideoSocket.h"

namespace ilumerio {
namespace {

constexpr size_t kMaxRecordingPath = 2048;

}  // namespace

VideoApi::VideoApi(CameraFaultHandler onCameraFault) : m_OnCameraFault(std::move(onCameraFault)) {
    CurrentVideoSender::Set(*this);
}

VideoApi::~VideoApi() {
    CurrentVideoSender::Clear(*this);
}

bool VideoApi::Initialize(bool latching) {
    if (m_Tx || m_Rx) return false;
    m_Socket = CreateBoundSocket({});
    if (!m_Socket) return false;
    m_Tx = std::make_unique<VideoTxGraph>(m_Socket, m_OnCameraFault);
    m_Rx = std::make_unique<VideoRxGraph>(m_Socket);
    enableAddressLatch(latching);
    return true;
}

void VideoApi::enableAddressLatch(bool enabled) {
    PeerAddressLatch* const latch = enabled ? &m_Latch : nullptr;
    if (m_Tx) m_Tx->Transport().latch = latch;
    if (m_Rx) m_Rx->Transport().latch = latch;
}

bool VideoApi::setAddressRX(const std::string& address, int port) {
    if (!m_Rx) return false;
    m_Socket.Close();  // Its port may be the very one wanted.
    if (const std::optional<Endpoint> local = Endpoint::Parse(address, port)) m_Socket = CreateBoundSocket(*local);
    return static_cast<bool>(m_Socket);
}

void VideoApi::setKeys(const VideoKey& send, const VideoKey& receive) {
    if (m_Tx) m_Tx->Transport().key = send;
    if (m_Rx) m_Rx->Transport().key = receive;
}

bool VideoApi::verifyVideoInputDevice() const {
    return m_Tx && VideoCaptureDevicePresent();
}

bool VideoApi::setCaptureFormat(int width, int height, int frameRate, const std::string& cameraName) {
    return m_Tx && m_Tx->SelectCamera(cameraName, {width, height}, frameRate);
}

bool VideoApi::setAddressTX(const std::string& address, int port) {
    if (!m_Tx || !m_Socket) return false;
    const Endpoint destination = Endpoint::From(address, port);
    m_Tx->Transport().destination = destination;
    m_Latch.SetDestination(destination);
    return true;
}

bool VideoApi::setRelayHeader(ByteView header) {
    if (!m_Tx) return false;
    m_Tx->Transport().relayHeader = ToBytes(header);
    if (!header.empty()) enableAddressLatch(false);
    return true;
}

void VideoApi::setTXSsrc(uint32_t ssrc) {
    if (m_Tx) m_Tx->Transport().ssrc = ssrc;
}

bool VideoApi::configureTXEncoder(const VideoEncoding& encoding) {
    if (!m_Tx) return false;
    m_ConfiguredFrameRate = encoding.frameRate;
    m_Tx->SetEncoderSettings(encoding);
    return true;
}

void VideoApi::setTXWindow(WindowHandle window) {
    if (m_Tx) m_Tx->SetWindow(window);
}

void VideoApi::setTXWindowRect(const graph::Rect& rect) {
    if (m_Tx) m_Tx->SetWindowRect(rect);
}

void VideoApi::setTXWindowForeground(bool foreground) {
    if (m_Tx) m_Tx->SetForeground(foreground);
}

bool VideoApi::createTXChannel() {
    return m_Tx && m_Socket && m_Tx->Build();
}

bool VideoApi::PlayTX() {
    m_Sending = m_Tx && m_Tx->Run();
    return m_Sending;
}

bool VideoApi::PauseTX() {
    m_Sending = false;
    return m_Tx && m_Tx->Pause();
}

bool VideoApi::StopTX() {
    m_Sending = false;
    return m_Tx && m_Tx->Stop();
}

bool VideoApi::bringLocalVideoToTop() {
    return m_Tx && m_Tx->BringToTop();
}

bool VideoApi::setRXVideoResolution(int width, int height, int frameRate) {
    if (m_Rx) m_Rx->SetPictureFormat({width, height}, frameRate);
    return m_Rx != nullptr;
}

bool VideoApi::configureRXDecoder(VideoCodecType codec, int payloadType) {
    if (m_Rx) m_Rx->SetCodec(codec, payloadType);
    return m_Rx != nullptr;
}

void VideoApi::setRXWindow(WindowHandle window) {
    if (m_Rx) m_Rx->SetWindow(window);
}

void VideoApi::setRXWindowRect(const graph::Rect& rect) {
    if (m_Rx) m_Rx->SetWindowRect(rect);
}

void VideoApi::setRXSilenceNotify(SilentPeerHandler onSilentPeer) {
    if (m_Rx) m_Rx->Transport().onSilentPeer = std::move(onSilentPeer);
}

bool VideoApi::createRXChannel() {
    return m_Rx && m_Socket && m_Rx->Build();
}

bool VideoApi::PlayRX() {
    return m_Rx && m_Rx->Run();
}

void VideoApi::releaseRX() {
    if (!m_Rx) return;
    m_Rx->ReleaseGraph();
    Bytes unread(kMaxVideoFrame);
    while (m_Socket.Receive(unread)) {
    }
}

bool VideoApi::startRecording(const std::string& base, int receivePart) {
    if (base.size() > kMaxRecordingPath) return false;
    const bool sends = m_Tx && m_Tx->IsBuilt();
    if (sends && !m_Tx->StartRecording(XcvPartPath(base, 0))) return false;
    return m_Rx && m_Rx->IsBuilt() ? m_Rx->StartRecording(XcvPartPath(base, receivePart)) : sends;
}

bool VideoApi::stopRecording() {
    const bool sent = m_Tx && m_Tx->StopRecording();
    const bool received = m_Rx && m_Rx->StopRecording();
    return sent || received;
}

}  // namespace ilumerio
