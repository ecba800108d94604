#include "platform/graph/Camera.h"

#include <algorithm>
#include <tuple>

#include "platform/graph/Replaceable.h"
#include "platform/system/ThisThread.h"

namespace ilumerio::graph {
namespace {

using std::chrono::steady_clock;

Replaceable<CameraDriver> g_Driver;

std::shared_ptr<CameraDriver> Driver() {
    const auto driver = g_Driver.Get();
    return driver ? driver : MakeV4l2Driver();
}

/// Lower is better: enough pixels, then enough pictures, then the least scaling, then the subtype.
auto Misfit(const CameraMode& mode, const Format& wanted) {
    const bool tooSmall = mode.size.width < wanted.size.width || mode.size.height < wanted.size.height;
    const int pixels = mode.size.width * mode.size.height;
    return std::tuple(tooSmall, std::max(0, wanted.rate - mode.maxRate), tooSmall ? -pixels : pixels,
                      mode.subtype != wanted.subtype);
}

}  // namespace

void SetCameraDriver(std::shared_ptr<CameraDriver> driver) {
    g_Driver.Set(std::move(driver));
}

std::vector<CameraInfo> Camera::List() {
    return Driver()->List();
}

std::vector<CameraMode> Camera::Formats(const std::string& id) {
    return Driver()->Formats(id);
}

bool Camera::Open(const std::string& id, const Format& wanted) {
    m_Driver = Driver();
    m_Id = id;
    m_Fault = CameraFault::Missing;
    const std::vector<CameraMode> modes = m_Driver->Formats(id);
    if (modes.empty() || wanted.size.IsEmpty() || wanted.rate <= 0) return false;

    const CameraMode mode = std::ranges::min(modes, {}, [&](const CameraMode& each) { return Misfit(each, wanted); });
    const int rate = std::clamp(wanted.rate, mode.minRate, mode.maxRate);
    m_Stream = m_Driver->Open(id, {mode.subtype, mode.size, rate}, m_Fault);
    if (!m_Stream) return false;

    m_DeviceFormat = m_Stream->GetFormat();
    SetOutputFormat({m_DeviceFormat.size == wanted.size ? m_DeviceFormat.subtype : Subtype::I420, wanted.size,
                     std::min(wanted.rate, m_DeviceFormat.rate)});
    return true;
}

bool Camera::Start() {
    if (!m_Stream && m_Driver) m_Stream = m_Driver->Open(m_Id, m_DeviceFormat, m_Fault);
    if (!m_Stream || m_Stream->GetFormat() != m_DeviceFormat) return false;
    m_Origin = steady_clock::now();
    m_PausedSince.reset();
    m_Thread = std::jthread([this](const std::stop_token& stop) { Film(stop); });
    return true;
}

void Camera::Pause() {
    const std::lock_guard lock(m_DeliveryMutex);
    m_PausedSince = steady_clock::now();
}

void Camera::Resume() {
    const std::lock_guard lock(m_DeliveryMutex);
    if (m_PausedSince) m_Origin += steady_clock::now() - *m_PausedSince;
    m_PausedSince.reset();
}

void Camera::Stop() {
    m_Thread = {};
    m_Stream.reset();
}

void Camera::Film(const std::stop_token& stop) {
    SetThisThreadName("Camera");
    // A device faster than wanted loses pictures evenly: each earns `rate`, and one delivered costs the device's rate.
    int credit = m_DeviceFormat.rate - OutputFormat().rate;
    while (!stop.stop_requested()) {
        std::vector<uint8_t> picture;
        const CameraStream::Result result = m_Stream->Read(picture);
        if (result == CameraStream::Result::Gone) return Report(Event::Error);
        if (result == CameraStream::Result::NotYet) continue;

        credit += OutputFormat().rate;
        if (credit < m_DeviceFormat.rate) continue;
        credit -= m_DeviceFormat.rate;
        Publish(std::move(picture));
    }
}

void Camera::Publish(std::vector<uint8_t> picture) {
    const std::lock_guard lock(m_DeliveryMutex);
    if (m_PausedSince) return;
    const auto time = std::chrono::duration_cast<MediaTime>(steady_clock::now() - m_Origin);
    if (m_DeviceFormat.size != OutputFormat().size) {
        std::vector<uint8_t> scaled(OutputFormat().PictureBytes());
        if (!m_Scaler.Scale(m_DeviceFormat, picture, OutputFormat(), scaled)) return;
        picture = std::move(scaled);
    }
    Deliver(Sample(std::move(picture), time));
}

}  // namespace ilumerio::graph
