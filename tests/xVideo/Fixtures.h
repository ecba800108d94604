/*
 * Supplies the video tests with pictures, loopback sockets and cameras that need no hardware. A
 * Station binds a real UDP socket, so tests send to its Address() and read back what arrived with
 * Next() or Drain(). FakeCameras puts its own driver in place of the process-wide one. That driver
 * and its streams refer back to the FakeCameras object for devices and failure flags, so the
 * object must outlive their use.
 */
#pragma once

#include <atomic>
#include <thread>

#include "platform/graph/CameraDriver.h"
#include "platform/net/UdpSocket.h"
#include "tests/support/Waiting.h"
#include "xVideo/VideoTypes.h"

namespace ilumerio::test {

inline constexpr VideoCodecType kVideoCodecs[] = {VideoCodecType::H263, VideoCodecType::H263Plus, VideoCodecType::H264,
                                                  VideoCodecType::Mpeg4, VideoCodecType::H261};

// The left operand is taken by value, so neither argument changes and a value can be added to
// itself.
inline Bytes operator+(Bytes front, const Bytes& back) {
    front.insert(front.end(), back.begin(), back.end());
    return front;
}

/// A moving I420 picture with enough detail that a key frame takes several packets.
inline Bytes BusyPicture(int index, graph::Size size = kQcif) {
    // The whole buffer starts at 128, which is neutral chroma, and the loop then overwrites just
    // the luma plane.
    Bytes picture(graph::Format{graph::Subtype::I420, size}.PictureBytes(), 128);
    // Luma stays within 40 to 209, since the remainder is at most 169. Raising index by one shifts
    // the pattern one pixel to the left.
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x)
            picture[y * size.width + x] = static_cast<uint8_t>(40 + ((x + index) * (x + index) / 9 + y * y / 7) % 170);
    return picture;
}

/// A socket on one of the loopback addresses 127.0.0.`host`.
struct Station {
    explicit Station(uint8_t host = 1) : socket(UdpSocket::Bind({kLoopbackAddress - 1 + host})) {}

    Endpoint Address() const { return socket.LocalEndpoint(); }

    /// Empty when nothing comes in time.
    Bytes Next(std::chrono::milliseconds patience = kPatience) const {
        // Large enough for the biggest UDP datagram, so none is cut short.
        Bytes buffer(65536);
        socket.WaitReadable(patience);
        return ToBytes(socket.Receive(buffer).bytes);
    }

    /// What has come so far. On loopback a datagram has arrived when its send returns.
    std::vector<Bytes> Drain() const {
        std::vector<Bytes> datagrams;
        // A patience of zero makes Next return at once, and its empty result ends the loop. A
        // datagram without content would end it too.
        for (Bytes next; !(next = Next({})).empty();)
            datagrams.push_back(next);
        return datagrams;
    }

    UdpSocket socket;
};

/// The process's cameras while it lives: black pictures, in the modes given, from devices that can fail.
class FakeCameras {
public:
    struct Device {
        graph::CameraInfo info;
        std::vector<graph::CameraMode> modes;
    };

    // The driver is process-wide, so two of these must not overlap: the later one replaces the
    // earlier, and the end of either removes the driver.
    explicit FakeCameras(std::vector<Device> devices = {}) : m_Devices(std::move(devices)) {
        graph::SetCameraDriver(std::make_shared<Driver>(*this));
    }
    ~FakeCameras() { graph::SetCameraDriver(nullptr); }

    // Atomic, so a test can flip them while another thread reads from a stream. Opening looks at
    // busy, and reading looks at unplugged for each picture, so a stream already open can fail
    // too.
    std::atomic<bool> busy = false;
    std::atomic<bool> unplugged = false;

private:
    struct Stream : graph::CameraStream {
        Stream(FakeCameras& owner, const graph::Format& opened) : cameras(owner), format(opened) {}
        graph::Format GetFormat() const override { return format; }
        Result Read(Bytes& picture) override {
            // Paces the stream like a camera: a rate of 30 waits 33 ms. The rate must not be zero,
            // as it is the divisor.
            std::this_thread::sleep_for(std::chrono::milliseconds(1000 / format.rate));
            picture.assign(format.PictureBytes(), 0);
            return cameras.unplugged ? Result::Gone : Result::Picture;
        }
        FakeCameras& cameras;
        graph::Format format;
    };

    struct Driver : graph::CameraDriver {
        explicit Driver(FakeCameras& owner) : cameras(owner) {}
        std::vector<graph::CameraInfo> List() override {
            std::vector<graph::CameraInfo> list;
            for (const Device& device : cameras.m_Devices)
                list.push_back(device.info);
            return list;
        }
        std::vector<graph::CameraMode> Formats(const std::string& id) override {
            for (const Device& device : cameras.m_Devices)
                if (device.info.id == id) return device.modes;
            return {};
        }
        std::unique_ptr<graph::CameraStream> Open(const std::string&, const graph::Format& format,
                                                  graph::CameraFault& fault) override {
            // Set before the outcome is known, so it means something only when null is returned.
            // The id is not looked at.
            fault = graph::CameraFault::Busy;
            return cameras.busy ? nullptr : std::make_unique<Stream>(cameras, format);
        }
        FakeCameras& cameras;
    };

    // Constant after construction, so the driver can go through it without a lock.
    const std::vector<Device> m_Devices;
};

}  // namespace ilumerio::test
