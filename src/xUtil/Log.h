#pragma once

#include <atomic>
#include <source_location>

#include "xUtil/text/FormatString.h"

/// The process's diagnostic log. Every client of a service can decipher it, so it must never hold a secret.
/// Any thread may call, and none waits for the disk.
namespace ilumerio {

enum class LogModule : uint32_t {
    Ui = 1,
    Engine = 2,
    Sip = 8,
    MessageDump = 16,
    Audio = 32,
    Video = 64,
    Udp = 128,
    Tcp = 256,
    ProtocolHandler = 512,
    Tls = 1024,
    Sbc = 2048,
    Tunnel = 4096,
};

/// Opens "<name>/<name>.log" in the documents folder, for all modules. An open log stays as it is.
bool OpenLog(std::string_view name, std::string_view relayKey);

/// Returns when everything logged so far is on disk.
void CloseLog();

void SetLogging(bool on, std::string_view name, std::string_view relayKey);

/// Narrows the open log to the `LogModule` bits of `mask`.
void SetLogModuleMask(uint32_t mask);

namespace detail {

inline std::atomic<uint32_t> g_LogModuleMask{0};

void WriteLog(LogModule module, const std::source_location& where, std::string_view text);

/// Lets `Log` take its caller's place in the source along with a variable number of arguments.
struct LogSite {
    LogSite(LogModule logModule, std::source_location caller = std::source_location::current())
        : module(logModule), where(caller) {}

    LogModule module;
    std::source_location where;
};

}  // namespace detail

/// Test this first where the arguments of `Log` are costly to make.
inline bool IsLogging(LogModule module) {
    return (detail::g_LogModuleMask.load(std::memory_order_relaxed) & static_cast<uint32_t>(module)) != 0;
}

namespace detail {

/// Kept out of line, so that a closed log costs its caller one test and nothing else.
template <typename... Arguments>
[[gnu::cold, gnu::noinline]] void FormatAndWriteLog(LogSite site, CheckedFormat<sizeof...(Arguments)> format,
                                                    const Arguments&... arguments) {
    WriteLog(site.module, site.where, FormatString(format, arguments...));
}

}  // namespace detail

/// `Log(LogModule::Sip, "SipStack::Invite -- %s", callId)`. A text that is empty or over 8192 bytes is dropped.
template <typename... Arguments>
void Log(detail::LogSite site, CheckedFormat<sizeof...(Arguments)> format, const Arguments&... arguments) {
    if (IsLogging(site.module)) [[unlikely]]
        detail::FormatAndWriteLog<Arguments...>(site, format, arguments...);
}

}  // namespace ilumerio
