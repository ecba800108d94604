#pragma once

#include <string>
#include <thread>

namespace ilumerio {

class WebAccess;

/// Called on the download's thread. Exactly one of failure and completion ends a download that is not cancelled.
class UpgradeListener {
public:
    virtual ~UpgradeListener() = default;

    virtual void OnUpgradeFailed() = 0;

    /// A whole number, each at most once. Never without a Content-Length.
    virtual void OnUpgradeProgress(double percent) = 0;
    virtual void OnUpgradeComplete(const std::string& path) = 0;
};

struct UpgradeSource {
    std::string url;
    std::string userName;  ///< With the password, for the server of `url` alone: no proxy gets them.
    std::string password;
    bool direct = false;  ///< Not through the system's proxy.
};

/// Fetches a file over HTTP or HTTPS into a new file in the temporary folder, on a thread of its own.
class UpgradeDownloader {
public:
    UpgradeDownloader(const WebAccess& web, UpgradeSource source, UpgradeListener& listener);

    /// Cancels, and keeps the file.
    ~UpgradeDownloader();

    /// Once.
    void Start();

    /// Returns when the thread has ended; nothing is reported after that. Not for the listener to call.
    void Cancel(bool deleteFile);

    const std::string& TargetPath() const { return m_TargetPath; }

private:
    void Run(const std::stop_token& stop);
    bool Download(const std::stop_token& stop);

    const WebAccess& m_Web;
    const UpgradeSource m_Source;
    UpgradeListener& m_Listener;
    const std::string m_TargetPath;
    std::jthread m_Thread;
};

}  // namespace ilumerio
