/*
 * Turns an engine event into one line of text that a test host can read and compare. LineOf finds
 * the event's class by trying casts in turn and hands the chosen fields to Line, which joins them
 * through TextOf.
 */
#include "tests/xEngine/peer/EventLines.h"

#include "xEngine/xEngine.h"
#include "xUtil/text/Coding.h"

namespace ilumerio::test {
namespace {

using Type = EngineEventType;

template <typename Field>
std::string TextOf(const Field& field) {
    if constexpr (std::is_convertible_v<Field, std::string>) {
        return field;
    } else {
        // Enums, flags and numbers all leave as integers, so a true flag reads "1" and an enum
        // shows its value, not its name.
        return std::to_string(static_cast<int64_t>(field));
    }
}

template <typename... Fields>
std::string Line(const char* word, const Fields&... fields) {
    // The fold puts a tab before each field, so a word without fields would stand alone.
    return (std::string(word) + ... + ("\t" + TextOf(fields)));
}

}  // namespace

// The first matching class decides the line, so a class derived from another one listed here has
// to be tried before its base.
std::string LineOf(const EngineEvent& event) {
    if (event.Type<Type>() == Type::SignedOut) return "signed-out";
    if (const auto* e = dynamic_cast<const RegisterResponseMessage*>(&event)) {
        return Line("sign-in", e->Code, e->RegistrationCode);
    }
    if (const auto* e = dynamic_cast<const PreloginResponseMessage*>(&event))
        return Line("prelogin", e->Command, e->Data);
    if (const auto* e = dynamic_cast<const PresenceMessage*>(&event)) return Line("presence", e->From, e->Presence);
    if (const auto* e = dynamic_cast<const AuthRequestMessage*>(&event)) return Line("auth", e->From, e->Auth);
    if (const auto* e = dynamic_cast<const BuddyOpMessage*>(&event)) return Line("buddy", e->Buddy, e->Op);
    if (const auto* e = dynamic_cast<const IMNoticeMessage*>(&event)) {
        // Chat text travels in Base64 and is decoded for the reader; notices with other codes
        // carry their text as it is.
        const std::string text = e->Code == IMNoticeCode::Chat ? Base64Decode(e->Message) : e->Message;
        return Line("message", e->Code, e->From, text, e->IsBuddy);
    }
    if (const auto* e = dynamic_cast<const GroupChatUiMessage*>(&event)) return Line("group", e->Command, e->Data);
    if (const auto* e = dynamic_cast<const BuddyDataEvent*>(&event)) {
        return Line("notice", e->From, e->TypeInfo, e->Action, e->Data);
    }
    if (const auto* e = dynamic_cast<const AlbumShareStatusMessage*>(&event)) {
        return Line("picture", e->PictureName, e->CallId, e->Path);
    }
    if (const auto* e = dynamic_cast<const SessionEvent*>(&event)) {
        return Line("session", e->Code, e->CallId, e->From, e->TransferCallId, e->ConferenceId);
    }
    if (const auto* e = dynamic_cast<const CallLogEvent*>(&event)) return Line("log", e->Entry);
    if (const auto* e = dynamic_cast<const UIHelperMessage*>(&event)) return Line("helper", e->Mode, e->CallId);
    if (const auto* e = dynamic_cast<const CallStateMessage*>(&event)) {
        return Line("call-state", e->Mode, e->CallId, e->SipId);
    }
    if (const auto* e = dynamic_cast<const ConferenceUpdateMessage*>(&event)) {
        return Line("conference", e->ConferenceId, e->Parties.size());
    }
    // An event without a form of its own still leaves a line, with its type as a number.
    return Line("event", event.Type());
}

}  // namespace ilumerio::test
