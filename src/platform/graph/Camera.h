#pragma once

#include <mutex>
#include <thread>

#include "platform/graph/CameraDriver.h"
#include "platform/graph/Filter.h"
#include "platform/graph/Scaler.h"

namespace ilumerio::graph {

/// The source of live pictures, with a thread of its own. It reports `Event::Error` when the device goes away.
/// Sample times count from the start and leave out the pauses.
class Camera : public Filter {
public:
    static std::vector<CameraInfo> List();
    static std::vector<CameraMode> Formats(const std::string& id);

    ~Camera() override { Camera::Stop(); }

    /// Takes the device. The size is always the one wanted, by scaling where the device lacks it; subtype and rate
    /// are the nearest it has, so read `OutputFormat`.
    bool Open(const std::string& id, const Format& wanted);

    /// Why `Open` or `Start` failed.
    CameraFault Fault() const { return m_Fault; }

    bool Start() override;

    /// Nothing is delivered once this has returned.
    void Pause() override;
    void Resume() override;

    /// Also lets go of the device, until the next `Start`.
    void Stop() override;

private:
    void Film(const std::stop_token& stop);
    void Publish(std::vector<uint8_t> picture);

    std::shared_ptr<CameraDriver> m_Driver;
    std::string m_Id;
    Format m_DeviceFormat;
    CameraFault m_Fault = CameraFault::Missing;
    std::unique_ptr<CameraStream> m_Stream;
    Scaler m_Scaler;

    std::mutex m_DeliveryMutex;
    std::chrono::steady_clock::time_point m_Origin;
    std::optional<std::chrono::steady_clock::time_point> m_PausedSince;

    std::jthread m_Thread;
};

}  // namespace ilumerio::graph
