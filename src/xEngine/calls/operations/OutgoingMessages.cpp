/*
 * Passes instant messages, text messages and typing notices to the SIP stack. Message text arrives
 * as Base64 and is decoded here, except whiteboard data, which stays encoded inside an XML
 * element. The broadcasts repeat the single send for each recipient. Without a stack nothing is
 * sent, and the caller is not told.
 */
#include "xEngine/messages/Notices.h"
#include "xEngine/xEngine.h"
#include "xSip/stack/SipStack.h"
#include "xUtil/text/Coding.h"
#include "xUtil/xml/XmlWriter.h"

namespace ilumerio {
namespace {

/// RFC 3994.
std::string TypingNotice(bool active) {
    constexpr int kRefreshSeconds = 90;
    XmlWriter xml;
    xml.Raw(R"(<?xml version="1.0" encoding="UTF-8"?>)")
        .Open("isComposing", {{"xmlns", "urn:ietf:params:xml:ns:im-iscomposing"},
                              {"xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance"}})
        .Element("state", active ? "active" : "idle");
    // Only an active notice carries the interval after which it lapses unless renewed. An idle one
    // ends the state at once.
    if (active) xml.Element("refresh", kRefreshSeconds);
    return xml.Xml();
}

}  // namespace

void xEngine::SendInstantMessage(const std::string& sipId, const std::string& message, bool whiteboard, bool logged) {
    const auto stack = m_Components.sipStack.Get();
    if (!stack) return;

    std::string encoded = message;
    // Spaces are not Base64 characters: `SGVs bG8=` becomes `SGVsbG8=`, which decodes to `Hello`.
    std::erase(encoded, ' ');
    const std::string body = whiteboard ? XmlWriter().Element("dwb", encoded).Xml() : Base64Decode(encoded);
    stack->SendIMEx(logged, sipId, body, whiteboard, kHtmlContentType);
}

void xEngine::SendBroadcastIM(const std::vector<std::string>& sipIds, const std::string& message) {
    for (const std::string& sipId : sipIds) {
        SendInstantMessage(sipId, message);
    }
}

void xEngine::SendSMS(const std::string& number, const std::string& message) {
    if (const auto stack = m_Components.sipStack.Get())
        stack->SendTextMessage(number, Base64Decode(message), "text/plain");
}

void xEngine::SendBroadcastSMS(const std::vector<std::string>& numbers, const std::string& message) {
    for (const std::string& number : numbers) {
        SendSMS(number, message);
    }
}

void xEngine::SendTyping(const std::string& sipId, bool active) {
    if (const auto stack = m_Components.sipStack.Get()) {
        stack->SendIM(sipId, TypingNotice(active), false, "application/im-iscomposing+xml");
    }
}

}  // namespace ilumerio
