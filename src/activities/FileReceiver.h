#pragma once

#include "activities/Activity.h"

namespace ilumerio {

/// Connects to a `FileSender` and stores its file, under another name when `path` is taken.
class FileReceiver final : public Activity {
public:
    FileReceiver(const ActivitySession& session, std::string path) : Activity(session), m_Path(std::move(path)) {}
    ~FileReceiver() override { StopAndJoin(); }

    int64_t Progress() const override { return m_BytesReceived; }
    bool DiskFull() const override { return m_DiskFull; }

private:
    void Run() override;
    bool Completed() const override { return m_Completed; }

    const std::string m_Path;
    std::atomic<int64_t> m_BytesReceived = 0;
    std::atomic<bool> m_DiskFull = false;
    bool m_Completed = false;
};

}  // namespace ilumerio
