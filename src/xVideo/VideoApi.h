#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "model/VideoRateControl.h"
#include "model/VideoWindowLayout.h"
#include "platform/net/UdpSocket.h"
#include "xVideo/VideoTypes.h"
#include "xVideo/rtp/PeerAddressLatch.h"

namespace ilumerio {

class VideoRxGraph;
class VideoTxGraph;

/// One video channel in both directions: a send graph and a receive graph that share a UDP socket.
/// Its owner calls it from one thread at a time: `Initialize`, the settings, `create..Channel`, `Play..`.
/// What needs a graph does nothing, and gives false, before `Initialize` and after that graph was destroyed.
///
/// A preview needs no addresses: without `setAddressTX` nothing is sent.
class VideoApi final : public VideoRateControl {
public:
    /// Becomes the `CurrentVideoSender`.
    explicit VideoApi(CameraFaultHandler onCameraFault = {});
    ~VideoApi() override;

    /// Call once. With `latching`, video goes to where the peer is heard from.
    bool Initialize(bool latching);
    void enableAddressLatch(bool enabled);

    /// Binds the socket, which until then has a port of the system's choice. An empty address means any.
    bool setAddressRX(const std::string& address, int port);
    Endpoint LocalEndpoint() const { return m_Socket.LocalEndpoint(); }
    const UdpSocket& Socket() const { return m_Socket; }
    void setKeys(const VideoKey& send, const VideoKey& receive);

    // Sending.

    bool verifyVideoInputDevice() const;

    /// Chooses the camera whose entry begins with `cameraName`, else the first. False when there is none.
    bool setCaptureFormat(int width, int height, int frameRate, const std::string& cameraName);
    bool setAddressTX(const std::string& address, int port);

    /// A header also ends latching, since the destination must stay the relay.
    bool setRelayHeader(ByteView header);
    void setTXSsrc(uint32_t ssrc);
    bool configureTXEncoder(const VideoEncoding& encoding);
    void setTXWindow(WindowHandle window);
    void setTXWindowRect(const graph::Rect& rect);
    void setTXWindowForeground(bool foreground);

    /// Takes the camera; the fault handler hears why that failed.
    bool createTXChannel();
    bool PlayTX();
    bool PauseTX();
    bool StopTX();
    bool bringLocalVideoToTop();

    // Receiving.

    bool setRXVideoResolution(int width, int height, int frameRate);
    bool configureRXDecoder(VideoCodecType codec, int payloadType);
    void setRXWindow(WindowHandle window);
    void setRXWindowRect(const graph::Rect& rect);
    /// Counts from the next `createRXChannel` on.
    void setRXSilenceNotify(SilentPeerHandler onSilentPeer);
    bool createRXChannel();
    bool PlayRX();

    /// Ends this peer's reception and forgets what it still sent. The channel can then be created anew for another.
    void releaseRX();

    /// Records each direction that has been created: the sent video as part 0 of `base`, the received as `receivePart`.
    bool startRecording(const std::string& base, int receivePart);

    /// Stops both directions, whatever becomes of the first. True when a recording was finished.
    bool stopRecording();

    // For the audio engine's thread. A rate is accepted, but the encoder keeps the one it was configured with.
    int ConfiguredFrameRate() const override { return m_ConfiguredFrameRate; }
    bool IsSending() const { return m_Sending; }
    bool SetTXFrameRate(int /*framesPerSecond*/) override { return m_Sending; }

private:
    const CameraFaultHandler m_OnCameraFault;
    std::atomic<int> m_ConfiguredFrameRate = 0;
    std::atomic<bool> m_Sending = false;

    UdpSocket m_Socket;
    PeerAddressLatch m_Latch;
    std::unique_ptr<VideoTxGraph> m_Tx;
    std::unique_ptr<VideoRxGraph> m_Rx;
};

}  // namespace ilumerio
