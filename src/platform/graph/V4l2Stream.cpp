/*
 * Streams pictures from an opened V4L2 device through buffers that the driver fills and this
 * process maps. Start agrees on the format and rate, maps and queues the buffers, then switches
 * the stream on. Read waits briefly for a filled buffer, copies its picture out without row gaps
 * and queues the buffer again. Errors travel in `errno` from the failing step up to StartStream,
 * which turns them into a fault.
 */
#include <poll.h>
#include <sys/mman.h>

#include <algorithm>
#include <span>

#include "platform/graph/V4l2.h"

namespace ilumerio::graph::v4l2 {
namespace {

constexpr uint32_t kBuffers = 4;
constexpr int kWaitMs = 100;

struct Unmap {
    // Kept in the deleter because munmap needs it; Read also uses it as the limit of the mapping.
    size_t length;
    void operator()(uint8_t* start) const { munmap(start, length); }
};
using Mapping = std::unique_ptr<uint8_t, Unmap>;

v4l2_buffer Buffer(uint32_t index = 0) {
    v4l2_buffer buffer{};
    buffer.index = index;
    buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buffer.memory = V4L2_MEMORY_MMAP;
    return buffer;
}

/// Closing the device ends the capture.
class Stream : public CameraStream {
public:
    explicit Stream(FileDescriptor device) : m_Device(std::move(device)) {}

    /// On failure `errno` says why.
    bool Start(const Format& format) {
        // The format must be settled before the buffers are requested, since the driver sizes them
        // by it.
        if (!SetPictureFormat(format)) return false;
        SetRate(format.rate);
        int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        return QueueBuffers() && Control(m_Device, VIDIOC_STREAMON, type);
    }

    Format GetFormat() const override { return m_Format; }

    Result Read(std::vector<uint8_t>& picture) override {
        pollfd waiting{m_Device.Get(), POLLIN, 0};
        // A timeout or an interrupted wait is no fault: the caller gets control back after about
        // kWaitMs at the latest and may ask again.
        if (poll(&waiting, 1, kWaitMs) <= 0) return Result::NotYet;

        v4l2_buffer buffer = Buffer();
        // With POLLIN alone, EAGAIN just means that no buffer is ready after all. Any other error,
        // or a further flag such as POLLERR or POLLHUP, counts as the loss of the device.
        if (!Control(m_Device, VIDIOC_DQBUF, buffer))
            return errno == EAGAIN && waiting.revents == POLLIN ? Result::NotYet : Result::Gone;
        const Mapping& mapping = m_Buffers.at(buffer.index);
        // The driver's byte count is held to the mapped length, so that Pack cannot read past the
        // mapping.
        const size_t length = std::min<size_t>(buffer.bytesused, mapping.get_deleter().length);
        const bool whole = !(buffer.flags & V4L2_BUF_FLAG_ERROR) && Pack({mapping.get(), length}, picture);
        // Queued again even when the picture was damaged or short, or the driver would run out of
        // buffers. It must follow Pack, because from here on the driver may overwrite the bytes.
        if (!Control(m_Device, VIDIOC_QBUF, buffer)) return Result::Gone;
        return whole ? Result::Picture : Result::NotYet;
    }

private:
    bool SetPictureFormat(const Format& wanted) {
        v4l2_format format{.type = V4L2_BUF_TYPE_VIDEO_CAPTURE};
        v4l2_pix_format& picture = format.fmt.pix;
        picture.width = wanted.size.width;
        picture.height = wanted.size.height;
        picture.field = V4L2_FIELD_ANY;
        for (const auto& [pixelFormat, subtype] : kPixelFormats)
            if (subtype == wanted.subtype) picture.pixelformat = pixelFormat;
        if (!Control(m_Device, VIDIOC_S_FMT, format)) return false;

        // The driver may answer with another size or pixel format than the one wanted, so what it
        // settled on is read back.
        m_Format.size = {static_cast<int>(picture.width), static_cast<int>(picture.height)};
        for (const auto& [pixelFormat, subtype] : kPixelFormats)
            if (pixelFormat == picture.pixelformat) m_Format.subtype = subtype;
        m_Stride = picture.bytesperline;
        // The checks below make no system call, so the reason for a refusal is set beforehand.
        errno = EINVAL;
        return m_Format.PictureBytes() > 0 && picture.width % 2 == 0 && picture.height % 2 == 0;
    }

    /// Not every device lets us choose.
    void SetRate(int rate) {
        v4l2_streamparm parameters{.type = V4L2_BUF_TYPE_VIDEO_CAPTURE};
        v4l2_fract& interval = parameters.parm.capture.timeperframe;
        interval = {1, static_cast<uint32_t>(rate)};
        // The driver writes the interval it chose into the same structure. If it refuses or leaves
        // the interval unset, the wanted rate is kept as the assumption.
        const bool told = Control(m_Device, VIDIOC_S_PARM, parameters) && RateOf(interval) > 0;
        m_Format.rate = told ? RateOf(interval) : rate;
    }

    bool QueueBuffers() {
        v4l2_requestbuffers request{kBuffers, V4L2_BUF_TYPE_VIDEO_CAPTURE, V4L2_MEMORY_MMAP};
        if (!Control(m_Device, VIDIOC_REQBUFS, request)) return false;
        // The driver may grant more or fewer buffers than kBuffers.
        for (uint32_t index = 0; index < request.count; ++index) {
            v4l2_buffer buffer = Buffer(index);
            if (!Control(m_Device, VIDIOC_QUERYBUF, buffer)) return false;
            void* start = mmap(nullptr, buffer.length, PROT_READ, MAP_SHARED, m_Device.Get(), buffer.m.offset);
            if (start == MAP_FAILED) return false;
            // The mapping gets its owner before the next call that can fail, so an early return
            // still unmaps it.
            m_Buffers.emplace_back(static_cast<uint8_t*>(start), Unmap{buffer.length});
            if (!Control(m_Device, VIDIOC_QBUF, buffer)) return false;
        }
        return true;
    }

    /// Closes the gaps between rows. False for a picture that was cut short.
    bool Pack(std::span<const uint8_t> filled, std::vector<uint8_t>& picture) const {
        const size_t rows = m_Format.size.height;
        const bool planar = m_Format.subtype == Subtype::I420 || m_Format.subtype == Subtype::Yv12;
        const size_t rowBytes = planar ? m_Format.size.width : m_Format.PictureBytes() / rows;
        // A stride smaller than a row, such as an unset 0, means rows without gaps.
        const size_t stride = std::max(m_Stride, rowBytes);
        // I420 at 640x480 with a stride of 704 needs 704 * 480 + 352 * 480 = 506880 bytes, and
        // packs into 640 * 480 + 320 * 480 = 460800.
        if (filled.size() < stride * rows + (planar ? stride / 2 * rows : 0)) return false;

        picture.clear();
        picture.reserve(m_Format.PictureBytes());
        const auto append = [&](size_t offset, size_t count) {
            picture.insert(picture.end(), &filled[offset], &filled[offset] + count);
        };
        // Bgr24 rows are taken from the last to the first, so that picture leaves here bottom-up;
        // the other subtypes keep their order.
        for (size_t row = 0; row < rows; ++row)
            append((m_Format.subtype == Subtype::Bgr24 ? rows - 1 - row : row) * stride, rowBytes);
        for (size_t row = 0; planar && row < rows; ++row)  // Two planes of half the rows each.
            append(stride * rows + row * (stride / 2), rowBytes / 2);
        return true;
    }

    FileDescriptor m_Device;
    // Declared after the device, so the mappings go before the descriptor does.
    std::vector<Mapping> m_Buffers;
    Format m_Format;
    size_t m_Stride = 0;
};

}  // namespace

std::unique_ptr<CameraStream> StartStream(FileDescriptor device, const Format& format, CameraFault& fault) {
    auto stream = std::make_unique<Stream>(std::move(device));
    if (stream->Start(format)) return stream;
    // Read while the stream still exists, since its unmapping and closing could change `errno`.
    fault = errno == ENODEV ? CameraFault::Missing : CameraFault::Busy;
    return nullptr;
}

}  // namespace ilumerio::graph::v4l2
