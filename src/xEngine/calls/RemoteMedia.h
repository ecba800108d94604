#pragma once

#include <string>
#include <string_view>

#include "model/CallRecord.h"

/// From a peer's session description to a call's record.
namespace ilumerio {

/// `CollabType::Call` for a codec that is no collaboration service.
CollabType CollabTypeOf(CodecId codec);

/// Whether it describes a call with video or a session with voice.
bool HasSecondStream(const SessionDescription& description);

/// Takes the peer's address and the agreed codec. The keys and our own end stay.
void CopyStream(const SdpMedia& from, CallMedia& to);

/// Takes the SRTP keys of both directions.
void CopyKeys(const SdpMedia& from, CallMedia& to);

/// Copies every stream that the description has. One that it lacks stays as it is.
void CopyDescription(const SessionDescription& from, CallRecord& to);

/// The record of a ringing call or session, still without our own ports. An offered file goes to `downloadFolder`.
CallRecord RecordOfOffer(const std::string& callId, const SessionDescription& offer, std::string_view downloadFolder);

}  // namespace ilumerio
