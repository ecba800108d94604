#pragma once

#include <functional>

#include "activities/Activity.h"
#include "activities/FileCopy.h"
#include "network/rudp/StreamHeader.h"

namespace ilumerio {

/// Waits for the peer and sends it one file, to keep or to play.
class FileSender final : public Activity {
public:
    /// Fills in what a player needs to know of the file, on the sender's thread. False when it cannot be streamed.
    using Describer = std::function<bool(const std::string& path, StreamHeader& header)>;

    FileSender(const ActivitySession& session, std::string path, Describer describe = {})
        : Activity(session), m_Path(std::move(path)), m_Describe(std::move(describe)) {}
    ~FileSender() override { StopAndJoin(); }

    int64_t Progress() const override { return AckedBytes(); }

private:
    void Run() override;
    /// Also when the receiver's word came but the thread was stopped before it read it.
    bool Completed() const override;

    /// Tells the receiver that the file cannot be played, by a header that names no kind of film, and waits for the
    /// receiver to give up.
    void Refuse(uint32_t fileSize);
    CopyResult Transfer(const FileDescriptor& file, const StreamHeader& header);
    int64_t AckedBytes() const;

    const std::string m_Path;
    const Describer m_Describe;
    std::atomic<int64_t> m_BytesHanded = 0;
    bool m_AllHanded = false;  ///< The data pass has been handed over whole.
    bool m_Completed = false;
};

}  // namespace ilumerio
