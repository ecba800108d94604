#pragma once

#include <optional>
#include <string>
#include <vector>

#include "xSip/message/SipCall.h"
#include "xSip/message/SipDialog.h"

namespace ilumerio::sip_stack {

/// The dialogs and calls that one instance of an account hands over to another.
struct HandoffDocument {
    std::vector<SipDialog> dialogs;
    std::vector<SipCall> calls;

    /// Fields missing at the end of a call's entry keep the values of `blank`. Empty when the text is malformed.
    static std::optional<HandoffDocument> Parse(std::string_view text, const SipCall& blank);
    std::string Text() const;

    /// Without the media keys.
    std::string TextForLog() const;
};

}  // namespace ilumerio::sip_stack
