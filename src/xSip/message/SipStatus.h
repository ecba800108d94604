#pragma once

#include <string_view>

namespace ilumerio {

/// The status codes that we act on. They are plain numbers because a peer may send any other.
namespace sip_status {

inline constexpr int kTrying = 100;
inline constexpr int kRinging = 180;
inline constexpr int kSessionProgress = 183;
inline constexpr int kOk = 200;
inline constexpr int kAccepted = 202;
inline constexpr int kMultipleChoices = 300;  ///< The lowest code that is no success.
inline constexpr int kMovedTemporarily = 302;
inline constexpr int kBadRequest = 400;  ///< The lowest code that is a failure.
inline constexpr int kUnauthorized = 401;
inline constexpr int kNotFound = 404;
inline constexpr int kMethodNotAllowed = 405;
inline constexpr int kNotAcceptable = 406;
inline constexpr int kProxyAuthenticationRequired = 407;
inline constexpr int kRequestTimeout = 408;
inline constexpr int kGone = 410;
inline constexpr int kConditionalRequestFailed = 412;
inline constexpr int kUnsupportedMediaType = 415;
inline constexpr int kUnsupportedUriScheme = 416;
inline constexpr int kBadExtension = 420;
inline constexpr int kIntervalTooBrief = 423;
inline constexpr int kTemporarilyUnavailable = 480;
inline constexpr int kDoesNotExist = 481;
inline constexpr int kLoopDetected = 482;
inline constexpr int kRequestTerminated = 487;
inline constexpr int kNotAcceptableHere = 488;
inline constexpr int kBadEvent = 489;
inline constexpr int kRequestPending = 491;
inline constexpr int kServerInternalError = 500;
inline constexpr int kNotImplemented = 501;
inline constexpr int kServiceUnavailable = 503;
inline constexpr int kVersionNotSupported = 505;
inline constexpr int kMessageTooLarge = 513;

constexpr bool IsSuccess(int code) {
    return code >= kOk && code < kMultipleChoices;
}

constexpr bool IsChallenge(int code) {
    return code == kUnauthorized || code == kProxyAuthenticationRequired;
}

}  // namespace sip_status

/// "No String Defined" for a code that has none.
std::string_view ReasonPhrase(int code);

}  // namespace ilumerio
