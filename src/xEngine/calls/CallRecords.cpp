#include "xEngine/calls/CallRecords.h"

#include "xUtil/text/FormatString.h"
#include "xUtil/text/Identifiers.h"

namespace ilumerio {

CallRecord NewCallRecord() {
    constexpr size_t kHalfKey = 8;
    const std::string id = MakeUniqueId();

    CallRecord call;
    call.P2P.MediaKey = id.substr(id.size() - kHalfKey) + id.substr(0, kHalfKey);
    call.StartTime = FormatLocalTime();
    return call;
}

void MarkPlainSipPeer(CallRecord& call) {
    call.P2P.MediaKey.clear();
    call.A.HeaderEncrypt = call.V.HeaderEncrypt = false;
    call.A.PlainSipPeer = call.V.PlainSipPeer = true;
}

void CopyViewer(const SessionRequest& from, CallCollabInfo& to) {
    to.WindowId = from.WindowId;
    to.View = from.View;
    to.ViewFlags1 = from.ViewFlags1;
    to.ViewFlags2 = from.ViewFlags2;
}

void CopyPanes(const VideoWindowLayout& from, VideoWindowLayout& to) {
    to.Local = from.Local;
    to.Remote = from.Remote;
}

ShareInfo ShareInfoOf(const CallRecord& call) {
    ShareInfo share;
    if (IsActivity(call.Collab.Type)) {
        share.From = call.RemoteSipId;
        share.Path = share.Name = call.Collab.Path;
    }
    return share;
}

}  // namespace ilumerio
