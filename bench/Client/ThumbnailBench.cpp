#include <QApplication>
#include <QDir>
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
    // ffmpeg takes the pictures of a folder, which holds them once or twice over.
    std::vector<std::string> files;
    for (const int times : {1, 2}) {
        QDir(folder.path()).mkdir(QString::number(times));
        for (int number = 0; number < times * kPictures; ++number) {
            const QString path = folder.filePath(QString("%1/%2.jpg").arg(times).arg(number));
            photo.save(path);
            if (times == 1) files.push_back(path.toStdString());
        }
    }

    UiInbox inbox;
    ThumbnailView view(inbox);
    bench::CompareWithoutStartUp(
        "20 thumbnails of 3 megapixels, against ffmpeg without its start-up", "ratio <= 1.5",
        [&] {
            view.ShowFiles(JoinFileList(files));
            const QListWidgetItem& last = *view.item(kPictures - 1);
            for (const qint64 blank = last.icon().cacheKey(); last.icon().cacheKey() == blank;)
                QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        },
        [&](int times) {
            QProcess::execute("ffmpeg",
                              {"-v", "error", "-threads", "1", "-i", folder.filePath(QString("%1/%d.jpg").arg(times)),
                               "-vf", "scale=100:75", "-f", "null", "-"});
        });
}
