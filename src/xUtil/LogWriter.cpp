#include "xUtil/LogWriter.h"

#include <unistd.h>

#include <cstdio>
#include <utility>

#include "platform/system/Files.h"
#include "platform/system/ThisThread.h"
#include "xUtil/text/Coding.h"

namespace ilumerio {

std::unique_ptr<LogWriter> LogWriter::Create(std::string path, std::string_view key) {
    auto writer = std::make_unique<LogWriter>(std::move(path), key);
    if (!writer->Open()) return nullptr;
    writer->Start();
    return writer;
}

LogWriter::~LogWriter() {
    Stop();
    Join();
}

void LogWriter::Enqueue(std::string record) {
    const std::lock_guard lock(m_Mutex);
    m_Pending.push_back(std::move(record));
    m_Wake.notify_one();
}

void LogWriter::Stop() {
    const std::lock_guard lock(m_Mutex);
    Thread::Stop();
    m_Wake.notify_one();
}

bool LogWriter::Open() {
    m_File = OpenFile(m_Path, OpenMode::Append, FileAccess::OwnerOnly);
    m_FileSize = FileSizeOf(m_Path);
    return static_cast<bool>(m_File);
}

void LogWriter::Run() {
    SetThisThreadName("Log");
    for (;;) {
        std::unique_lock lock(m_Mutex);
        m_Wake.wait(lock, [this] { return IsStopping() || !m_Pending.empty(); });
        if (m_Pending.empty()) return;
        std::vector<std::string> records = std::exchange(m_Pending, {});
        lock.unlock();

        for (std::string& record : records)
            WriteRecord(std::move(record));
        Flush();
    }
}

void LogWriter::WriteRecord(std::string record) {
    record.resize(Blowfish::PaddedSize(record.size()), ' ');
    m_Cipher.Encrypt(record, BlowfishMode::Cbc);
    const std::string line = Base64Encode(record) + "\r\n\r\n";

    if (m_FileSize + line.size() > kRotationSize) {
        Flush();
        std::rename(m_Path.c_str(), (m_Path + ".bk").c_str());
        m_File.Close();
    }
    // A record that cannot be written is dropped, and the next one tries a fresh descriptor.
    if ((m_File || Open()) && m_File.WriteAll(line)) {
        m_FileSize += line.size();
    } else {
        m_File.Close();
    }
}

void LogWriter::Flush() {
    if (m_File) fdatasync(m_File.Get());
}

}  // namespace ilumerio
