#pragma once

#include <functional>
#include <memory>
#include <string>

class QWidget;

namespace ilumerio {

enum class FileDialogKind { AnyFile = 0, Image = 1, Audio = 2, SaveRecording = 3, Video = 4 };

struct FileDialogOptions {
    FileDialogKind kind = FileDialogKind::AnyFile;
    bool multiple = false;
    std::string suggestedName;  ///< The name that a save dialog offers.

    std::string Title() const;
};

/// An open file dialog. It blocks its owner window but not the UI thread; destroying it closes it without a report.
class AsyncFileDialog {
public:
    /// Gets one path or, with multiple selection, a `JoinFileList`; an empty text when the user cancelled.
    using Done = std::function<void(const std::string& chosen)>;

    static std::unique_ptr<AsyncFileDialog> Start(QWidget& owner, const FileDialogOptions& options, Done done);

    virtual ~AsyncFileDialog() = default;
};

}  // namespace ilumerio
