/*
 * Opens a file dialog without blocking and hands the choice to a callback as one string, which is
 * empty when the user cancels. `Start` returns the object that holds the dialog, so the caller
 * must keep it until the callback has come. The kind picks title and filter from a table and
 * decides between saving and opening.
 */
#include "Client/windows/popups/AsyncFileDialog.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>

#include "Client/protocol/FilePaths.h"

namespace ilumerio {
namespace {

struct KindTexts {
    const char* title;
    const char* filter;
};

/// By `FileDialogKind`.
constexpr KindTexts kKindTexts[] = {
    {"Select File", "All Files (*)"},
    {"Select Image File", "Image Files (*.gif *.jpg *.bmp *.jpeg *.png)"},
    {"Select Audio File", "Audio Files (*.wav *.mp3)"},
    {"Save Recording As", "Audio Files (*.wav)"},
    {"Select Video File", "Video Files (*.mpeg *.mpg *.wmv *.avi)"},
};

constexpr QSize kRoomForColumns(860, 520);

class QtFileDialog : public AsyncFileDialog {
public:
    QtFileDialog(QWidget& owner, const FileDialogOptions& options, Done done)
        : m_Dialog(&owner, QString::fromStdString(options.Title()), QDir::homePath(),
                   kKindTexts[static_cast<size_t>(options.kind)].filter) {
        if (options.kind == FileDialogKind::SaveRecording) {
            m_Dialog.setAcceptMode(QFileDialog::AcceptSave);
            m_Dialog.selectFile(QString::fromStdString(options.suggestedName));
        } else {
            m_Dialog.setFileMode(options.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
        }
        // `finished` comes for accepting and cancelling alike. The options are captured by value,
        // as the caller's reference need not last until then.
        QObject::connect(&m_Dialog, &QDialog::finished, [this, options, done = std::move(done)](int result) {
            done(result == QDialog::Accepted ? Chosen(options.multiple) : "");
        });
        // Done before `open`, so that the dialog first appears at its full size.
        ShowWholeColumns();
        m_Dialog.open();
    }

private:
    /// Where the desktop has no dialog of its own, Qt draws one, whose columns would be cut at its first size.
    void ShowWholeColumns() {
        auto* details = m_Dialog.findChild<QTreeView*>();
        if (!details) return;
        m_Dialog.setViewMode(QFileDialog::Detail);
        m_Dialog.resize(m_Dialog.sizeHint().expandedTo(kRoomForColumns));
        QHeaderView& header = *details->header();
        header.setStretchLastSection(false);
        header.setSectionResizeMode(QHeaderView::ResizeToContents);
        // Must follow the call for all columns, which would overwrite it. The first column takes
        // the spare width, and the others fit their contents.
        header.setSectionResizeMode(0, QHeaderView::Stretch);
    }

    std::string Chosen(bool multiple) const {
        std::vector<std::string> paths;
        for (const QString& path : m_Dialog.selectedFiles())
            paths.push_back(path.toStdString());
        // With `multiple` set, even a single file comes as a joined list, so the receiver can
        // always split it. Otherwise the bare path is returned.
        return multiple || paths.empty() ? JoinFileList(paths) : paths.front();
    }

    QFileDialog m_Dialog;
};

}  // namespace

std::string FileDialogOptions::Title() const {
    const std::string title = kKindTexts[static_cast<size_t>(kind)].title;
    // Several images give "Select Image File(s)"; the other kinds keep their title even with
    // `multiple`.
    return kind == FileDialogKind::Image && multiple ? title + "(s)" : title;
}

std::unique_ptr<AsyncFileDialog> AsyncFileDialog::Start(QWidget& owner, const FileDialogOptions& options, Done done) {
    return std::make_unique<QtFileDialog>(owner, options, std::move(done));
}

}  // namespace ilumerio
