#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include "Client/protocol/FilePaths.h"
#include "Client/windows/panes/ThumbnailView.h"
#include "bench/Compare.h"

using namespace ilumerio;

int main(int argc, char** argv) {
    constexpr int kPictures = 20;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QApplication application(argc, argv);
    const QTemporaryDir folder;
    QImage photo(2048, 1536, QImage::Format_RGB32);
    QPainter(&photo).fillRect(photo.rect(), QGradient(QGradient::WarmFlame));
    std::vector<std::string> files;
    for (int number = 0; number < kPictures; ++number) {
        const QString path = folder.filePath(QString("%1.jpg").arg(number));
        photo.save(path);
        files.push_back(path.toStdString());
    }

    UiInbox inbox;
    ThumbnailView view(inbox);
    bench::Compare(
        "20 thumbnails of 3 megapixels, against ffmpeg", "ratio <= 1.5",
        [&] {
            view.ShowFiles(JoinFileList(files));
            const QListWidgetItem& last = *view.item(kPictures - 1);
            for (const qint64 blank = last.icon().cacheKey(); last.icon().cacheKey() == blank;)
                QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        },
        [&] {
            QProcess::execute("ffmpeg", {"-v", "error", "-threads", "1", "-i", folder.filePath("%d.jpg"), "-vf",
                                         "scale=100:75", "-f", "null", "-"});
        });
}
