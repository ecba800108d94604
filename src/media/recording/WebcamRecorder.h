#pragma once

#include "platform/graph/Graph.h"
#include "platform/graph/files/FileSink.h"
#include "platform/sound/SoundDevice.h"
#include "xUtil/sync/Guarded.h"
#include "xVideo/CameraRecorder.h"

namespace ilumerio {

/// Records a video message, with a preview. One thread controls it.
class WebcamRecorder final : public CameraRecorder {
public:
    /// Null while another one exists.
    static std::unique_ptr<CameraRecorder> Create();

    /// For `Create`.
    explicit WebcamRecorder(std::atomic<bool>& exists) : m_Exists(exists) {}
    ~WebcamRecorder() override;

    /// Fails without a camera or without a microphone.
    bool Start(const CameraRecording& recording) override;
    bool Run() override;

    /// True when the file is whole.
    bool Stop() override;

private:
    class FileWriter;

    /// The microphone's thread must not wait for the encoder, so the camera's thread writes the sound too.
    void WriteCapturedSound();

    std::atomic<bool>& m_Exists;
    graph::FileSink m_File;
    Guarded<std::vector<int16_t>> m_Captured;
    SoundDevice m_Microphone;
    graph::Graph m_Graph;
};

}  // namespace ilumerio
