/*
 * Fills an icon list with file names at once and lets a worker thread replace their blank icons by
 * scaled pictures. `ShowFiles` runs on the UI thread and starts the worker, or asks the running
 * one to stop. The worker touches neither the list nor `m_Files`: it decodes from its own copy of
 * the paths and posts each result to the inbox. Its last post joins the thread and, after a stop,
 * starts the next one.
 */
#include "Client/windows/panes/ThumbnailView.h"

#include <QPainter>
#include <algorithm>

#include "Client/protocol/FilePaths.h"
#include "platform/imaging/Picture.h"
#include "xUtil/text/Text.h"

namespace ilumerio {
namespace {

constexpr QColor kFrameColour(192, 192, 192);
constexpr QSize kRoomForName(24, 32);
constexpr std::string_view kPictureEndings[] = {"bmp", "gif", "jpg", "jpeg", "png", "ico", "tga", "pcx"};

bool IsPictureName(const std::string& path) {
    return std::ranges::any_of(kPictureEndings, [name = ToLower(path)](auto ending) { return name.ends_with(ending); });
}

/// Null when the file is no picture.
QImage ThumbnailOf(const std::string& path) {
    // Filled while `LoadPicture` runs, so the size it is told and the place drawn at below come
    // from one calculation.
    QRect place;
    const auto placed = [&place](int width, int height) {
        place = ThumbnailView::PlaceOf({width, height});
        return std::pair(place.width(), place.height());
    };
    const auto small = IsPictureName(path) ? LoadPicture(path, placed) : std::nullopt;
    if (!small) return {};

    // What the picture leaves of the square stays clear, so that the pane shows through instead of bars.
    QImage thumbnail(ThumbnailView::kThumbnailSize, QImage::Format_ARGB32_Premultiplied);
    thumbnail.fill(Qt::transparent);
    QPainter painter(&thumbnail);
    painter.drawImage(place.topLeft(), QImage(reinterpret_cast<const uchar*>(small->pixels.data()), small->width,
                                              small->height, QImage::Format_ARGB32));
    painter.setPen(kFrameColour);
    // A pen one pixel wide draws the right and bottom edges just outside the rectangle, hence the
    // smaller one.
    painter.drawRect(place.adjusted(0, 0, -1, -1));
    return thumbnail;
}

}  // namespace

ThumbnailView::ThumbnailView(UiInbox& inbox) : m_Inbox(inbox) {
    setAccessibleName("Pictures of the album");
    setFrameShape(QFrame::NoFrame);
    setViewMode(IconMode);
    setMovement(Static);
    setResizeMode(Adjust);
    setIconSize(kThumbnailSize);
    setGridSize(kThumbnailSize + kRoomForName);
    setMinimumHeight(gridSize().height());  // A row of whole thumbnails, also in the smallest window.
}

ThumbnailView::~ThumbnailView() = default;

// A picture of 200 x 100 becomes 100 x 50 and lies at (0, 20). One of 1000 x 2 would scale to a
// height of 0, so each side is kept at 1 or more.
QRect ThumbnailView::PlaceOf(QSize picture) {
    const QSize size = picture.scaled(kThumbnailSize, Qt::KeepAspectRatio).expandedTo({1, 1});
    const QSize rest = kThumbnailSize - size;
    return {QPoint(rest.width() / 2, rest.height() / 2), size};
}

void ThumbnailView::ShowFiles(const std::string& fileList) {
    m_Files = SplitFileList(fileList);
    std::ranges::sort(m_Files);

    clear();
    QPixmap blank(kThumbnailSize);
    blank.fill(palette().color(QPalette::AlternateBase));
    for (const std::string& path : m_Files) {
        addItem(QString::fromStdString(TextAfterLast(path, '/')));
        item(count() - 1)->setIcon(blank);
    }
    // A worker that has not been joined may still be decoding. Its closing post starts the next
    // one, which copies the `m_Files` of that moment, so several calls in a row lead to one
    // restart with the newest list.
    if (m_Loader.joinable()) {
        m_Loader.request_stop();
    } else {
        StartLoader();
    }
}

void ThumbnailView::StartLoader() {
    m_Loader = std::jthread([this, files = m_Files](const std::stop_token& stop) { Load(stop, files); });
}

void ThumbnailView::Load(const std::stop_token& stop, const std::vector<std::string>& files) {
    for (int row = 0; row < std::ssize(files) && !stop.stop_requested(); ++row) {
        m_Inbox.Post([this, stop, row, thumbnail = ThumbnailOf(files[row])] {
            // The stop is requested on the UI thread too, so a result that passes this test still
            // belongs to the rows now in the list.
            if (!stop.stop_requested() && !thumbnail.isNull()) item(row)->setIcon(QPixmap::fromImage(thumbnail));
        });
    }
    m_Inbox.Post([this, stop] {
        m_Loader.join();
        if (stop.stop_requested()) StartLoader();
    });
}

}  // namespace ilumerio
