#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace ilumerio {

class RecordingExportListener {
public:
    virtual ~RecordingExportListener() = default;

    /// On the exporter's thread, once an export has ended. `name` is the base name of the recording's files, and
    /// after a success of the new one.
    virtual void OnRecordingExported(const std::string& name) = 0;
    virtual void OnRecordingNotExported(const std::string& name) = 0;
};

/// What the files of a call's recording are named after. A caller chooses the call id, so it must not steer a path:
/// only a harmless one, as our own are, stands for itself. A base name maps to itself.
std::string SafeBaseName(std::string_view callId);

/// Deletes the parts of a recorded video call, whose paths begin with `base`.
void RemoveRecordingParts(const std::string& base);

/// Turns the parts of a recorded video call into one ".wmv" file and then deletes them; after a failure they stay.
/// An export has a thread of its own and outlives the engine that started it; the process waits for it at exit.
class RecordingExporter {
public:
    /// `name` is the call id, which is mapped to a harmless base name; `folder` has no trailing separator.
    /// Does nothing while the same recording is being exported.
    static void Start(std::string name, std::string folder, std::weak_ptr<RecordingExportListener> listener);

    /// Returns when every export started so far has ended.
    static void JoinAll();
};

}  // namespace ilumerio
