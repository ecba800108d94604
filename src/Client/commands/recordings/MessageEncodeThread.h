#pragma once

#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "http/HttpRequest.h"

namespace ilumerio {

/// A call of the web service that carries a recording.
struct UploadForm {
    std::string method;
    FormFields fields;  ///< URL-encoded.
    std::string recordingField;
};

/// Puts a recorded file into its form, on a thread of its own, and then deletes the file.
/// Destroying it ends the work without a report.
class MessageEncodeThread {
public:
    /// `done` is called on that thread, with whether the file could be read.
    MessageEncodeThread(std::string file, UploadForm form, std::function<void(bool)> done);

    /// Waits for the thread. Once only; empty after a failure.
    std::optional<UploadForm> TakeForm();

private:
    bool Encode(const std::string& file, const std::stop_token& stop);

    std::optional<UploadForm> m_Form;
    std::jthread m_Thread;
};

}  // namespace ilumerio
