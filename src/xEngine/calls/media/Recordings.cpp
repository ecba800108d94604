#include "xEngine/calls/media/Recordings.h"

#include "platform/system/Files.h"
#include "platform/system/Folders.h"
#include "xEngine/calls/CallEvents.h"
#include "xEngine/recording/RecordingExporter.h"

namespace ilumerio {

std::string RecordingFolder() {
    return GetUserFolder() + "VideoRecording";
}

std::string RecordingBasePath(const std::string& callId) {
    return RecordingFolder() + "/" + SafeBaseName(callId);
}

void OfferVideoRecording(const CallContext& context, const CallRecord& call) {
    if (FileSizeOf(RecordingBasePath(call.CallId) + ".wav") == 0) return;
    context.Show(VideoRecordingMessage(context.OwnSipId(), call.CallId, call.RemoteSipId));
}

}  // namespace ilumerio
