#pragma once

#include "Client/commands/CommandFamily.h"
#include "Client/commands/recordings/MessageEncodeThread.h"
#include "devices/MicLevelMeter.h"
#include "http/WebServiceClient.h"

namespace ilumerio {

/// Records voice and video messages, and posts them to the web service. While a voice message is recorded, the main
/// window is told how loud the microphone is ("CHANGEMICLEVEL"), so that the user sees that they are heard.
class RecordingCommands : public CommandFamily, private WebServiceListener, private MicLevelListener {
public:
    using CommandFamily::CommandFamily;

    void AddCommands(CommandTable& table) override;
    void OnSignOut() override {
        m_Meter.reset();
        m_Encoders.clear();
    }

private:
    void AddUploadCommands(CommandTable& table);

    void StartVoice();
    void StopVoice();
    void StartVideo();
    void StopVideo();
    void SetCameraAndMicrophoneBusy(bool busy);
    void StartMeter();
    void StopMeter();
    void OnMicLevel(int level) override;

    /// `id` names the request, and begins the names of the two events that may answer it.
    void Upload(const std::string& id, const std::string& file, UploadForm form);
    void OnEncoded(const CommandData& data);
    void CallWebService(const std::string& id, UploadForm form);

    void OnCallFailed(const std::string& id, bool unauthenticated = false) override;
    void OnCallResult(const std::string& id, const std::string& result) override;

    std::map<std::string, MessageEncodeThread> m_Encoders;  ///< By request id.
    std::optional<MicLevelMeter> m_Meter;                   ///< While a voice message is being recorded.
    std::optional<WebServiceClient> m_WebService;
};

}  // namespace ilumerio
