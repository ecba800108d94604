#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/net/Endpoint.h"

namespace ilumerio::sip_stack {

// Where an answer to a request received over UDP goes back, for a server that need not answer from the port that
// it listens on. Free functions of the texts alone, so that any thread may call them.

/// A received request as the server side of RFC 3581 keeps it: a top Via that asks with "rport" for the way back
/// gets the source's port and address. Any other text comes back as it was.
std::string WithReturnAddress(std::string text, Endpoint source);

/// The port of RFC 3261 18.2.2 and RFC 3581 for an answer that repeats the request's Via: the top Via's "rport"
/// value, else its sent-by port, else 5060. Zero for a text that is no answer.
uint16_t AnswerPort(std::string_view answer);

}  // namespace ilumerio::sip_stack
