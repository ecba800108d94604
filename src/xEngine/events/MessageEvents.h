#pragma once

#include <string>

#include "xEngine/events/EngineEventType.h"

namespace ilumerio {

enum class IMNoticeCode {
    Chat = 1,  ///< The message is HTML in base64.
    Whiteboard = 2,
    Typing = 3,   ///< "ACTIVE" or "IDLE".
    Balance = 4,  ///< `From` is the balance and `Message` its expiry.
    Offline = 5,  ///< The server's answer to a message of ours.
};

/// For the engine: a SIP MESSAGE of any kind.
struct IMReceivedMessage final : EngineEvent {
    IMReceivedMessage(std::string contentType, std::string from, std::string body)
        : EngineEvent(EngineEventType::IMReceived),
          ContentType(std::move(contentType)),
          From(std::move(from)),
          Body(std::move(body)) {}

    std::string ContentType;
    std::string From;
    std::string Body;
};

/// For the UI. The texts are a peer's and are not escaped.
struct IMNoticeMessage final : EngineEvent {
    IMNoticeMessage(std::string message, IMNoticeCode code, std::string from, bool isBuddy)
        : EngineEvent(EngineEventType::IMNotice),
          Message(std::move(message)),
          Code(code),
          From(std::move(from)),
          IsBuddy(isBuddy) {}

    std::string Message;
    IMNoticeCode Code;
    std::string From;
    bool IsBuddy;
};

/// For the engine: a group-chat message to send.
struct GroupChatMessage final : EngineEvent {
    GroupChatMessage(std::string body, std::string destination)
        : EngineEvent(EngineEventType::GroupChat), Body(std::move(body)), Destination(std::move(destination)) {}

    std::string Body;
    std::string Destination;
};

/// For the UI: a command for the window of a group chat.
struct GroupChatUiMessage final : EngineEvent {
    GroupChatUiMessage(std::string groupChatId, std::string data, bool openWindow, std::string command)
        : EngineEvent(EngineEventType::GroupChat),
          GroupChatId(std::move(groupChatId)),
          Data(std::move(data)),
          OpenWindow(openWindow),
          Command(std::move(command)) {}

    std::string GroupChatId;
    std::string Data;  ///< An XML fragment, already escaped.
    bool OpenWindow;
    std::string Command;  ///< Empty to close the window.
};

}  // namespace ilumerio
