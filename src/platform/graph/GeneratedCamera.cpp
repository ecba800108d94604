/*
 * Stands in for the system's cameras with a driver whose streams draw their own pictures. Each
 * read sleeps until the picture is due, paints it as 32-bit words on a canvas, and has the scaler
 * turn that into the subtype asked for. The canvas is kept between reads to spare an allocation.
 */
#include "platform/graph/GeneratedCamera.h"

#include <algorithm>
#include <thread>

#include "platform/graph/CameraDriver.h"
#include "platform/graph/Sample.h"
#include "platform/graph/Scaler.h"

namespace ilumerio::graph {
namespace {

constexpr char kId[] = "generated";
constexpr uint32_t kOpaque = 0xFF000000;
constexpr uint32_t kWhite = 0xFFFFFFFF;

class GeneratedStream : public CameraStream {
public:
    // The top byte is filled in to make a whole Xrgb32 word: 0x2060C0 becomes 0xFF2060C0.
    GeneratedStream(const Format& format, uint32_t colour) : m_Format(format), m_Colour(kOpaque | colour) {}

    Format GetFormat() const override { return m_Format; }

    Result Read(std::vector<uint8_t>& picture) override {
        std::this_thread::sleep_until(m_Due);
        // Counting from the due time keeps small delays from adding up. After a longer delay the
        // present time wins, so missed pictures are not made up for in a burst.
        m_Due = std::max(m_Due + FrameDuration(m_Format.rate), std::chrono::steady_clock::now());

        const auto [width, height] = m_Format.size;
        const int side = height / 4;
        // Moves two pixels a picture and wraps before the square would cross the right edge: at
        // 320x240 the side is 60, and `left` runs from 0 to 258, then starts at 0 again.
        const int left = m_Pictures++ * 2 % (width - side);
        m_Canvas.assign(static_cast<size_t>(width) * height, m_Colour);
        for (int row = 0; row < side; ++row)
            std::fill_n(m_Canvas.begin() + row * width + left, side, kWhite);

        const Format canvas{Subtype::Xrgb32, m_Format.size};
        picture.resize(m_Format.PictureBytes());
        const std::span bytes(reinterpret_cast<const uint8_t*>(m_Canvas.data()), canvas.PictureBytes());
        return m_Scaler.Scale(canvas, bytes, m_Format, picture) ? Result::Picture : Result::Gone;
    }

private:
    const Format m_Format;
    const uint32_t m_Colour;
    std::chrono::steady_clock::time_point m_Due = std::chrono::steady_clock::now();
    int m_Pictures = 0;
    std::vector<uint32_t> m_Canvas;
    Scaler m_Scaler;
};

class GeneratedDriver : public CameraDriver {
public:
    explicit GeneratedDriver(GeneratedCamera camera) : m_Camera(std::move(camera)) {}

    std::vector<CameraInfo> List() override { return {{m_Camera.name, kId}}; }

    std::vector<CameraMode> Formats(const std::string& id) override {
        std::vector<CameraMode> modes;
        if (id != kId) return modes;
        for (const Size size : kUsualCameraSizes)
            modes.push_back({m_Camera.subtype, size, 5, 30});
        return modes;
    }

    std::unique_ptr<CameraStream> Open(const std::string&, const Format& format, CameraFault&) override {
        // The stream takes the format as given, so `GetFormat` reports just what was asked for.
        return std::make_unique<GeneratedStream>(format, m_Camera.colour);
    }

private:
    const GeneratedCamera m_Camera;
};

}  // namespace

void InstallGeneratedCamera(const GeneratedCamera& camera) {
    SetCameraDriver(std::make_shared<GeneratedDriver>(camera));
}

}  // namespace ilumerio::graph
