#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "xEngine/events/EngineEventType.h"

namespace ilumerio {

enum class SignInResult {
    NoNetwork = 1,
    Registered = 2,
    SipFailed = 3,
    MultipleLogin = 4,
    BuddyCheck = 6,  ///< No result: asks the screen for its view of the buddy list.
    TunnelFailed = 7,
    XcapFailed = 314,
};

enum class PreloginCommand { Failed = 0, NatInformation = 1 };

/// A command's data. A missing name reads as an empty text.
using NameValues = std::map<std::string, std::string>;

/// For the UI: how the sign-in went, or why it is over.
struct RegisterResponseMessage final : EngineEvent {
    explicit RegisterResponseMessage(SignInResult code, int32_t registrationCode = 0, bool dialOut = false)
        : EngineEvent(EngineEventType::SignIn), Code(code), RegistrationCode(registrationCode), DialOut(dialOut) {}

    SignInResult Code;
    int32_t RegistrationCode;  ///< A SIP status.
    bool DialOut;              ///< A later change of the dial-out account's registration, not the sign-in.
};

/// For the UI: the addresses to publish at the web service.
struct PreloginResponseMessage final : EngineEvent {
    explicit PreloginResponseMessage(PreloginCommand command, std::string data = {})
        : EngineEvent(EngineEventType::PreloginResponse), Command(command), Data(std::move(data)) {}
    std::string ToXml() const override;

    PreloginCommand Command;
    std::string Data;  ///< An XML fragment.
};

/// For the engine: what the web service told the screen.
struct P2PActivityMessage final : EngineEvent {
    P2PActivityMessage(std::string command, NameValues data)
        : EngineEvent(EngineEventType::P2PActivity), Command(std::move(command)), Data(std::move(data)) {}

    std::string Command;
    NameValues Data;
};

/// For the engine: the tunnel server's answer to a request for one channel or a pair.
struct TunnelChannelMessage final : EngineEvent {
    TunnelChannelMessage(std::string key, bool created, uint16_t channel, std::optional<uint16_t> secondChannel = {})
        : EngineEvent(EngineEventType::TunnelChannel),
          Key(std::move(key)),
          Created(created),
          Channel(channel),
          SecondChannel(std::move(secondChannel)) {}

    std::string Key;
    bool Created;
    uint16_t Channel;
    std::optional<uint16_t> SecondChannel;  ///< Of a pair.
};

/// For the UI: the settings that a sign-in stores (the login, automatic sign-in, the devices) could not be written.
/// They apply all the same, until the client quits.
struct SettingsNotSavedMessage final : EngineEvent {
    explicit SettingsNotSavedMessage(bool diskFull)
        : EngineEvent(EngineEventType::SettingsNotSaved), DiskFull(diskFull) {}

    bool DiskFull;
};

}  // namespace ilumerio
