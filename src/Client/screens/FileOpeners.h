#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <thread>

#include "platform/desktop/Launch.h"

namespace ilumerio {

/// Opens files in their programs and pages in the browser, each on a thread of its own: finding and starting a
/// program may take a while, and must hold up neither the UI thread nor the next file. For the UI thread; the
/// destructor waits for every opener.
class FileOpeners {
public:
    /// Runs on the opener's thread, with what became of the file.
    using Report = std::function<void(OpenResult)>;

    /// `open` is `OpenWithItsProgram` or `OpenInBrowser`.
    void Open(OpenResult (*open)(const std::string&), std::string what, Report report);

private:
    struct Opener {
        std::shared_ptr<std::atomic<bool>> done = std::make_shared<std::atomic<bool>>(false);
        std::jthread thread;
    };

    std::list<Opener> m_Openers;
};

}  // namespace ilumerio
