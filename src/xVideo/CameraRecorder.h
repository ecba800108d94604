#pragma once

#include <functional>
#include <memory>
#include <string>

#include "model/VideoWindowLayout.h"

namespace ilumerio {

struct CameraRecording {
    enum class Container { Avi = 0, Asf = 1 };

    VideoPane preview;
    std::string path;
    std::string microphone;
    std::string camera;
    int profile = 1;
    Container container = Container::Asf;
};

/// Records camera and microphone to a file, outside any call. The players' folder implements it.
class CameraRecorder {
public:
    virtual ~CameraRecorder() = default;

    /// Opens the devices and the file.
    virtual bool Start(const CameraRecording& recording) = 0;
    virtual bool Run() = 0;
    virtual bool Stop() = 0;
};

/// Gives null when no recorder can be had.
using CameraRecorderFactory = std::function<std::unique_ptr<CameraRecorder>()>;

}  // namespace ilumerio
