#pragma once

#include <QListWidget>
#include <string>
#include <thread>

#include "Client/windows/UiInbox.h"

namespace ilumerio {

/// The pictures of an album. The names appear at once, and one worker fills in the thumbnails.
class ThumbnailView : public QListWidget {
public:
    static constexpr QSize kThumbnailSize{100, 90};

    explicit ThumbnailView(UiInbox& inbox);
    ~ThumbnailView() override;

    /// Replaces what is shown by the files of a `JoinFileList`, in the order of their paths.
    void ShowFiles(const std::string& fileList);

    /// The part of a thumbnail that a picture of this size covers.
    static QRect PlaceOf(QSize picture);

private:
    void StartLoader();
    void Load(const std::stop_token& stop, const std::vector<std::string>& files);

    const GuardedInbox m_Inbox;
    std::vector<std::string> m_Files;
    std::jthread m_Loader;  ///< Joinable until it has reported its end: the UI thread does not wait for a picture.
};

}  // namespace ilumerio
