#pragma once

#include <condition_variable>
#include <memory>
#include <string>
#include <vector>

#include "platform/system/FileDescriptor.h"
#include "xUtil/crypto/Blowfish.h"
#include "xUtil/sync/Thread.h"

namespace ilumerio {

/// The thread that enciphers log records and appends them to the log file, one base64 line each.
class LogWriter final : public Thread {
public:
    /// A file that would grow beyond this is renamed to "<path>.bk" first.
    static constexpr uint64_t kRotationSize = 10485760;

    /// A running writer; null when the file cannot be opened.
    static std::unique_ptr<LogWriter> Create(std::string path, std::string_view key);

    LogWriter(std::string path, std::string_view key) : m_Path(std::move(path)), m_Cipher(key) {}

    /// Writes what is still queued.
    ~LogWriter() override;

    void Enqueue(std::string record);
    void Stop() override;

private:
    bool Open();
    void Run() override;
    void WriteRecord(std::string record);
    void Flush();

    const std::string m_Path;
    const Blowfish m_Cipher;
    FileDescriptor m_File;
    uint64_t m_FileSize = 0;

    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::vector<std::string> m_Pending;
};

}  // namespace ilumerio
