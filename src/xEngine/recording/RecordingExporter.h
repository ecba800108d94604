#pragma once

#include <memory>
#include <string>

namespace ilumerio {

class RecordingExportListener {
public:
    virtual ~RecordingExportListener() = default;

    /// On the exporter's thread, and only after a success. `name` is as it was given to the exporter.
    virtual void OnRecordingExported(const std::string& name) = 0;
};

/// Turns the parts of a recorded video call into one ".wmv" file and then deletes them; after a failure they stay.
/// An export has a thread of its own and outlives the engine that started it; the process waits for it at exit.
class RecordingExporter {
public:
    /// `name` is the call id, which is mapped to a harmless base name; `folder` ends in "/".
    static void Start(std::string name, std::string folder, std::weak_ptr<RecordingExportListener> listener);

    /// Returns when every export started so far has ended.
    static void JoinAll();
};

}  // namespace ilumerio
