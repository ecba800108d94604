extern "C" {
#include <libavcodec/avcodec.h>
#include <libswscale/swscale.h>
}

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Client/protocol/FilePaths.h"
#include "Client/windows/panes/ThumbnailView.h"
#include "bench/Compare.h"
#include "platform/imaging/Picture.h"
#include "platform/system/Files.h"
#include "platform/system/Handle.h"

using namespace ilumerio;

namespace {

/// What the view must do for each picture and nothing more: the file's bytes decoded whole by libavcodec's JPEG decoder
/// on one thread, as the view's are, scaled by libswscale with the view's filter straight to the thumbnail's size in
/// 32-bit colour, and set into the square. One decoder and one scaler serve every picture.
class BareThumbnails {
public:
    BareThumbnails() : m_Decoder(avcodec_alloc_context3(avcodec_find_decoder(AV_CODEC_ID_MJPEG))) {
        // The thread count is read when the codec is opened, so it has to be set before
        // avcodec_open2.
        m_Decoder->thread_count = 1;
        if (avcodec_open2(m_Decoder.get(), nullptr, nullptr) < 0) std::abort();
    }

    /// The picture's pixels as they are placed in the square, rows of `place.width()`.
    const std::vector<uint32_t>& Make(const std::string& path, QRect& place) {
        const std::string file = ReadFile(path).value();
        // Allocates the bytes plus the zeroed padding that libavcodec's readers may run into past
        // the end; a packet pointing at the string itself would lack it.
        av_new_packet(m_Packet.get(), static_cast<int>(file.size()));
        std::memcpy(m_Packet->data, file.data(), file.size());
        // One packet holds a whole JPEG and a single thread holds no frames back, so the picture
        // can be asked for at once; with frame threads the first receive could answer EAGAIN and
        // abort.
        if (avcodec_send_packet(m_Decoder.get(), m_Packet.get()) < 0 ||
            avcodec_receive_frame(m_Decoder.get(), m_Frame.get()) < 0) {
            std::abort();
        }
        av_packet_unref(m_Packet.get());

        place = ThumbnailView::PlaceOf({m_Frame->width, m_Frame->height});
        // Returns the same context while sizes and formats stay the same, otherwise frees it and
        // makes another, so the result must replace the old pointer.
        m_Scaler =
            sws_getCachedContext(m_Scaler, m_Frame->width, m_Frame->height, static_cast<AVPixelFormat>(m_Frame->format),
                                 place.width(), place.height(), AV_PIX_FMT_RGB32,
                                 SWS_BILINEAR | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr);
        m_Small.resize(place.width() * place.height());
        uint8_t* const rows[] = {reinterpret_cast<uint8_t*>(m_Small.data()), nullptr, nullptr, nullptr};
        // Strides are in bytes: a row 100 pixels wide takes 400.
        const int strides[] = {place.width() * 4, 0, 0, 0};
        sws_scale(m_Scaler, m_Frame->data, m_Frame->linesize, 0, m_Frame->height, rows, strides);
        av_frame_unref(m_Frame.get());

        // A picture of another shape has other margins, so what the last one left in the square is
        // cleared first.
        std::ranges::fill(m_Square, 0);
        for (int y = 0; y < place.height(); ++y) {
            // In a square 100 wide, a place 75 high at top 12 and left 0 puts its row 0 at index
            // 1200 and its row 74 at 8600.
            std::memcpy(&m_Square[(place.top() + y) * kSide.width() + place.left()], &m_Small[y * place.width()],
                        place.width() * sizeof(uint32_t));
        }
        // This refers to the member, which the next call overwrites.
        return m_Small;
    }

    ~BareThumbnails() { sws_freeContext(m_Scaler); }

private:
    static constexpr QSize kSide = ThumbnailView::kThumbnailSize;

    const Handle<AVCodecContext, avcodec_free_context> m_Decoder;
    const Handle<AVPacket, av_packet_free> m_Packet{av_packet_alloc()};
    const Handle<AVFrame, av_frame_free> m_Frame{av_frame_alloc()};
    SwsContext* m_Scaler = nullptr;
    std::vector<uint32_t> m_Small;
    std::vector<uint32_t> m_Square = std::vector<uint32_t>(kSide.width() * kSide.height());
};

}  // namespace

int main(int argc, char** argv) {
    constexpr int kPictures = 20;
    // Qt reads this when QApplication is constructed, so it must be set before; no display is then
    // needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QApplication application(argc, argv);
    const QTemporaryDir folder;
    QImage photo(2048, 1536, QImage::Format_RGB32);
    QPainter(&photo).fillRect(photo.rect(), QGradient(QGradient::WarmFlame));
    std::vector<std::string> files;
    // Every file holds the same picture under another name, so the check on the first one below
    // covers all twenty.
    for (int number = 0; number < kPictures; ++number) {
        files.push_back(folder.filePath(QString("%1.jpg").arg(number)).toStdString());
        photo.save(QString::fromStdString(files.back()));
    }

    // The reference is the same work only while it gives the view's own pixels.
    BareThumbnails bare;
    QRect place;
    const auto small = LoadPicture(files[0], [](int width, int height) {
        const QSize size = ThumbnailView::PlaceOf({width, height}).size();
        return std::pair(size.width(), size.height());
    });
    if (!small || bare.Make(files[0], place) != small->pixels) {
        std::fputs("the bare thumbnail is not the view's\n", stderr);
        return 1;
    }

    UiInbox inbox;
    ThumbnailView view(inbox);
    bench::CompareProcessorTime(
        "20 thumbnails of 3 megapixels, against bare libavcodec and libswscale", "ratio <= 1.5",
        [&] {
            view.ShowFiles(JoinFileList(files));
            const QListWidgetItem& last = *view.item(kPictures - 1);
            // The key is read before this loop processes any event, and a changed key shows that
            // the last item's icon was replaced. Waiting blocks instead of spinning, as a spinning
            // loop would add its own processor time to the view's figure.
            for (const qint64 blank = last.icon().cacheKey(); last.icon().cacheKey() == blank;)
                QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        },
        [&] {
            for (const std::string& file : files)
                bench::DoNotOptimize(bare.Make(file, place).data());
        });
}
