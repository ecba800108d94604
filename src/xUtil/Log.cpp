#include "xUtil/Log.h"

#include <memory>

#include "platform/system/Clock.h"
#include "platform/system/Files.h"
#include "platform/system/Folders.h"
#include "xUtil/LogWriter.h"
#include "xUtil/text/Text.h"

namespace ilumerio {
namespace {

constexpr uint32_t kAllModules = 0xFFFF;
constexpr size_t kMaxTextSize = 8192;
constexpr int kPriority = 0;

/// Lock order: `switching`, then `access`. Only `switching` is held while the disk is waited for.
struct OpenWriter {
    std::mutex switching;
    std::mutex access;
    std::unique_ptr<LogWriter> writer;

    ~OpenWriter() { detail::g_LogModuleMask = 0; }

    std::unique_ptr<LogWriter> Exchange(std::unique_ptr<LogWriter> next) {
        const std::lock_guard lock(access);
        return std::exchange(writer, std::move(next));
    }
} g_Open;

}  // namespace

bool OpenLog(std::string_view name, std::string_view relayKey) {
    const std::lock_guard lock(g_Open.switching);
    if (!g_Open.writer) {
        if (name.empty() || relayKey.empty()) return false;
        const std::string folder = GetDocumentsFolder() + std::string(name);
        CreateFolder(folder);
        g_Open.Exchange(LogWriter::Create(FormatString("%s/%s.log", folder, name), relayKey));
        if (!g_Open.writer) return false;
    }
    detail::g_LogModuleMask = kAllModules;
    return true;
}

void CloseLog() {
    const std::lock_guard lock(g_Open.switching);
    detail::g_LogModuleMask = 0;
    g_Open.Exchange(nullptr);
}

void SetLogging(bool on, std::string_view name, std::string_view relayKey) {
    if (on) {
        OpenLog(name, relayKey);
    } else {
        CloseLog();
    }
}

void SetLogModuleMask(uint32_t mask) {
    const std::lock_guard lock(g_Open.switching);
    if (g_Open.writer) detail::g_LogModuleMask = mask;
}

void detail::WriteLog(LogModule module, const std::source_location& where, std::string_view text) {
    if (text.empty() || text.size() > kMaxTextSize) return;
    const LocalTime now = LocalTime::Now();
    std::string record = FormatString("[%2d/%2d/%4d %2d:%2d:%2d.%3d] MODULE:%2d/%2d (%s:%d)\n%s\n", now.month, now.day,
                                      now.year, now.hour, now.minute, now.second, now.millisecond, module, kPriority,
                                      FileNameOf(where.file_name()), where.line(), text);
    const std::lock_guard lock(g_Open.access);
    if (g_Open.writer) g_Open.writer->Enqueue(std::move(record));
}

}  // namespace ilumerio
