#include "Client/commands/recordings/RecordingCommands.h"

#include "Client/common/Pictures.h"
#include "platform/system/Files.h"
#include "xEngine/xEngine.h"
#include "xUtil/text/Coding.h"
#include "xUtil/text/Identifiers.h"
#include "xUtil/text/Url.h"

namespace ilumerio {
namespace {

constexpr char kVoiceMessage[] = "SAVEVOICEMESSAGE";
constexpr char kVideoMessage[] = "SAVEVIDEOMESSAGE";
constexpr char kVideoProfile[] = "SAVEVIDEOPROFILE";
constexpr char kVoiceType[] = "3";
constexpr char kVideoType[] = "2";
constexpr char kVideoFormat[] = "asf";

bool IsRequestId(const std::string& id) {
    return id == kVoiceMessage || id == kVideoMessage || id == kVideoProfile;
}

std::string NewRecordingPath() {
    return GetPicturesFolder() + MakeUniqueId();
}

/// The service keeps a voice message's subject in the place of its format.
UploadForm MessageForm(const CommandData& data, const char* type, const std::string& format) {
    return {"sendMessage",
            {{"recType", type},
             {"loginid", UrlEncode(data["from"])},
             {"contactloginid", UrlEncode(data["to"])},
             {"msgdata", ""},
             {"fileformat", UrlEncode(format)},
             {"seconds", std::to_string(data.Number("seconds"))}},
            "msgdata"};
}

UploadForm ProfileForm(const CommandData& data) {
    return {
        "saveVideoProfile",
        {{"aid", UrlEncode(data["aid"])}, {"login", UrlEncode(data["from"])}, {"file", ""}, {"format", kVideoFormat}},
        "file"};
}

}  // namespace

void RecordingCommands::AddCommands(CommandTable& table) {
    table.Add("STARTVOICERECORDING", this, &RecordingCommands::StartVoice);
    table.Add("STOPVOICERECORDING", this, &RecordingCommands::StopVoice);
    table.Add("CANCELVOICERECORDING", [this](const CommandData&) {
        StopVoice();
        RemoveFile(m_Engine.GetVoiceRecordingFile());
    });
    table.Add("CANCELVOICERECORDING2", [this](const CommandData&) { RemoveFile(m_Engine.GetVoiceRecordingFile()); });

    table.Add("STARTVIDEORECORDING", this, &RecordingCommands::StartVideo);
    table.Add("STOPVIDEORECORDING", this, &RecordingCommands::StopVideo);
    table.Add("CANCELVIDEORECORDING", [this](const CommandData&) {
        StopVideo();
        RemoveFile(m_Engine.GetVideoRecordingFile());
    });
    AddUploadCommands(table);
}

void RecordingCommands::AddUploadCommands(CommandTable& table) {
    table.Add("SENDVOICERECORDINGDATA", [this](const CommandData& data) {
        Upload(kVoiceMessage, m_Engine.GetVoiceRecordingFile(), MessageForm(data, kVoiceType, data["subject"]));
    });
    table.Add("SENDVIDEORECORDINGDATA", [this](const CommandData& data) {
        Upload(kVideoMessage, m_Engine.GetVideoRecordingFile(), MessageForm(data, kVideoType, kVideoFormat));
    });
    table.Add("SENDVIDEOPROFILEDATA", [this](const CommandData& data) {
        Upload(kVideoProfile, m_Engine.GetVideoRecordingFile(), ProfileForm(data));
    });
    table.Add("FBASE64THREAD", this, &RecordingCommands::OnEncoded, {"id"});
    table.Add("FTPDETAILS", [this](const CommandData& data) {
        m_Engine.SetFtpDetails(
            {data["server"], data["ftpport"], data["ftpdirectory"], data["ftpusername"], data["ftppassword"]});
    });
}

void RecordingCommands::StartVoice() {
    if (!m_Engine.StartVoiceRecording(NewRecordingPath())) return Send("MAIN", UiEvent("VOICERECORDINGFAILED"));
    m_Engine.SetMediaBusy(MediaDevice::Audio, true, true);
    StartMeter();
}

void RecordingCommands::StopVoice() {
    StopMeter();
    m_Engine.StopVoiceRecording();
    m_Engine.SetMediaBusy(MediaDevice::Audio, false, true);
}

void RecordingCommands::StartVideo() {
    const VideoPane preview{
        .Parent = m_Windows.GetScreenHandle("MAIN"), .Top = 273, .Left = 118, .Bottom = 420, .Right = 314};
    if (!m_Engine.StartVideoRecording(NewRecordingPath(), preview))
        return Send("MAIN", UiEvent("VIDEORECORDINGFAILED"));
    SetCameraAndMicrophoneBusy(true);
}

void RecordingCommands::StopVideo() {
    const bool whole = m_Engine.StopVideoRecording();
    SetCameraAndMicrophoneBusy(false);
    if (!whole) Send("MAIN", UiEvent("VIDEORECORDINGFAILED"));
}

void RecordingCommands::SetCameraAndMicrophoneBusy(bool busy) {
    m_Engine.SetMediaBusy(MediaDevice::Audio, busy, false);
    m_Engine.SetMediaBusy(MediaDevice::Video, busy, true);
}

void RecordingCommands::StartMeter() {
    MicLevelListener* const listener = this;
    m_Meter.emplace(m_Engine.GetMasterConfig().GetAV().Mic, listener);
}

void RecordingCommands::StopMeter() {
    // The meter's thread has ended once it is gone, so no level comes after the zero.
    m_Meter.reset();
    OnMicLevel(0);
}

void RecordingCommands::OnMicLevel(int level) {
    Send("MAIN", UiEvent("CHANGEMICLEVEL").Add("Level", level));
}

void RecordingCommands::Upload(const std::string& id, const std::string& file, UploadForm form) {
    const auto done = [&queue = m_Context.queue, id](bool encoded) {
        queue.Queue(UiCommand("FBASE64THREAD").Add("id", id).AddFlag("status", encoded));
    };
    // While an earlier request of this kind is being encoded, the file stays for another try.
    if (!m_Encoders.try_emplace(id, file, std::move(form), done).second) OnCallFailed(id);
}

void RecordingCommands::OnEncoded(const CommandData& data) {
    const std::string& id = data["id"];
    auto encoder = m_Encoders.extract(id);
    if (!data.Flag("status")) return OnCallFailed(id);
    if (!encoder) return;
    if (auto form = encoder.mapped().TakeForm()) return CallWebService(id, std::move(*form));
    OnCallFailed(id);
}

void RecordingCommands::CallWebService(const std::string& id, UploadForm form) {
    if (!m_WebService) {
        WebServiceListener& listener = *this;
        m_WebService.emplace(listener).Init(m_Windows.GetWebServiceUrl(),
                                            m_Engine.GetServiceConfig().trustedCertificate);
    }
    m_WebService->Call(id, form.method, std::move(form.fields), m_Windows.GetWebServiceToken());
}

void RecordingCommands::OnCallFailed(const std::string& id, bool /*unauthenticated*/) {
    if (IsRequestId(id)) Send("MAIN", UiEvent(id + "ERROR"));
}

void RecordingCommands::OnCallResult(const std::string& id, const std::string& result) {
    Send("MAIN", UiEvent(id + "RESULT").Add("result", Base64Encode(result)));
}

}  // namespace ilumerio
