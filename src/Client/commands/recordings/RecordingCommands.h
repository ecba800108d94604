#pragma once

#include "Client/commands/CommandFamily.h"
#include "Client/commands/recordings/MessageEncodeThread.h"
#include "http/WebServiceClient.h"

namespace ilumerio {

/// Records voice and video messages, and posts them to the web service.
class RecordingCommands : public CommandFamily, private WebServiceListener {
public:
    using CommandFamily::CommandFamily;

    void AddCommands(CommandTable& table) override;
    void OnSignOut() override { m_Encoders.clear(); }

private:
    void AddUploadCommands(CommandTable& table);

    void StartVoice();
    void StopVoice();
    void StartVideo();
    void StopVideo();
    void SetCameraAndMicrophoneBusy(bool busy);

    /// `id` names the request, and begins the names of the two events that may answer it.
    void Upload(const std::string& id, const std::string& file, UploadForm form);
    void OnEncoded(const CommandData& data);
    void CallWebService(const std::string& id, UploadForm form);

    void OnCallFailed(const std::string& id, bool unauthenticated = false) override;
    void OnCallResult(const std::string& id, const std::string& result) override;

    std::map<std::string, MessageEncodeThread> m_Encoders;  ///< By request id.
    std::optional<WebServiceClient> m_WebService;
};

}  // namespace ilumerio
