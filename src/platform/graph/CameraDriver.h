#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/graph/CameraFault.h"
#include "platform/graph/Format.h"

namespace ilumerio::graph {

struct CameraInfo {
    std::string name;
    std::string id;  ///< Stays the same while the camera is in the same socket.
};

/// One way in which a camera delivers pictures.
struct CameraMode {
    Subtype subtype = Subtype::None;
    Size size;
    int minRate = 0;
    int maxRate = 0;

    bool HasRate(int rate) const { return minRate <= rate && rate <= maxRate; }
};

/// The sizes listed for a camera that takes any.
inline constexpr Size kUsualCameraSizes[] = {{640, 480}, {352, 288}, {320, 240}, {176, 144}, {160, 120}, {128, 96}};

/// A camera that is filming.
class CameraStream {
public:
    enum class Result { Picture, NotYet, Gone };

    virtual ~CameraStream() = default;

    /// What the device made of the format asked for.
    virtual Format GetFormat() const = 0;

    /// Waits for the next picture, but only so long that the caller can notice a request to stop.
    virtual Result Read(std::vector<uint8_t>& picture) = 0;
};

/// Where cameras come from. Any thread may call.
class CameraDriver {
public:
    virtual ~CameraDriver() = default;

    virtual std::vector<CameraInfo> List() = 0;
    virtual std::vector<CameraMode> Formats(const std::string& id) = 0;

    /// Null on failure, and `fault` then says why.
    virtual std::unique_ptr<CameraStream> Open(const std::string& id, const Format& format, CameraFault& fault) = 0;
};

/// The system's own cameras.
std::shared_ptr<CameraDriver> MakeV4l2Driver();

/// For the whole process; null brings back the system's cameras.
void SetCameraDriver(std::shared_ptr<CameraDriver> driver);

}  // namespace ilumerio::graph
