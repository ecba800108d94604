#pragma once

#include <memory>
#include <string>

#include "model/VideoWindowLayout.h"
#include "xVideo/VideoTypes.h"

namespace ilumerio {

/// One video channel in both directions: a send graph and a receive graph that share a UDP socket.
/// Its owner calls it from one thread at a time: `Initialize`, the settings, `create..Channel`, `Play..`.
/// What needs a graph does nothing, and gives false, before `Initialize` and after that graph was destroyed.
///
/// A preview needs no addresses: without `setAddressTX` nothing is sent.
class VideoApi {
public:
    VideoApi();
    ~VideoApi();

    /// With `latching`, video goes to where the peer is heard from.
    bool Initialize(bool latching);
    bool verifyVideoInputDevice() const;

    /// Chooses the camera whose entry begins with `cameraName`, else the first. False when there is none.
    bool setCaptureFormat(int width, int height, int frameRate, const std::string& cameraName);
    bool setAddressTX(const std::string& address, int port);
    bool configureTXEncoder(const VideoEncoding& encoding);
    void setTXWindow(WindowHandle window);
    void setTXWindowRect(const graph::Rect& rect);
    void setTXWindowForeground(bool foreground);
    bool createTXChannel();
    bool PlayTX();
    void DestroyTX();
    void DestroyRX();

private:
    struct State;
    std::unique_ptr<State> m_State;
};

}  // namespace ilumerio
