/*
 * Exports each recording on a thread of its own and keeps the threads' futures in one process-wide
 * map. The map is what prevents two exports of the same files at once, and what `JoinAll` and the
 * process's exit wait on.
 */
#include "xEngine/recording/RecordingExporter.h"

#include <algorithm>
#include <future>
#include <map>

#include "media/RecordingExport.h"
#include "platform/system/Files.h"
#include "platform/system/ThisThread.h"
#include "xUtil/crypto/Digests.h"
#include "xUtil/sync/Guarded.h"
#include "xUtil/text/Text.h"

namespace ilumerio {
namespace {

/// By the path of their files. Destroying a future joins its thread.
using Exports = std::map<std::string, std::future<void>>;

Guarded<Exports>& RunningExports() {
    static Guarded<Exports> exports;
    return exports;
}

// The profile is written first and removed whatever the outcome, while the recorded parts go only
// after a success, so a failed export can be tried again.
bool Export(const std::string& folder, const std::string& baseName) {
    const std::string base = folder + baseName;
    const bool exported =
        SaveRecordingProfile(base + ".prx") && ExportCallRecording({folder, baseName, baseName, baseName, baseName});
    RemoveFile(base + ".prx");
    if (exported) RemoveRecordingParts(base);
    return exported;
}

}  // namespace

void RemoveRecordingParts(const std::string& base) {
    for (const char* part : {".wav", "_00.xcv", "_01.xcv"})
        RemoveFile(base + part);
}

std::string SafeBaseName(std::string_view callId) {
    constexpr size_t kLongest = 128;
    const bool harmless = !callId.empty() && callId.size() <= kLongest && std::ranges::all_of(callId, [](char c) {
        return IsLetter(c) || IsDigit(c) || c == '_' || c == '-';
    });
    // "a/b" is hashed because of its slash, and so is an empty id. The hash is 32 hexadecimal
    // digits, which pass the test above, so a second mapping changes nothing.
    return harmless ? std::string(callId) : Md5Hex(callId);
}

void RecordingExporter::Start(std::string name, std::string folder, std::weak_ptr<RecordingExportListener> listener) {
    const std::string baseName = SafeBaseName(name);
    folder += "/";
    RunningExports().Update([&](Exports& exports) {
        // Finished exports are dropped first; a future still valid below therefore belongs to one
        // under way.
        std::erase_if(exports, [](const auto& entry) {
            return entry.second.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        });
        std::future<void>& running = exports[folder + baseName];
        if (running.valid()) return;
        // Everything is captured by copy, as the thread outlives this call. The weak pointer lets
        // the listener go meanwhile; the export then ends without a report.
        running = std::async(std::launch::async, [=] {
            SetThisThreadName("Export");
            const bool exported = Export(folder, baseName);
            if (const auto alive = listener.lock()) {
                exported ? alive->OnRecordingExported(baseName) : alive->OnRecordingNotExported(baseName);
            }
        });
    });
}

void RecordingExporter::JoinAll() {
    // Replacing the map destroys its futures, and each one from `std::async` blocks until its
    // thread has ended.
    RunningExports().Set({});
}

}  // namespace ilumerio
