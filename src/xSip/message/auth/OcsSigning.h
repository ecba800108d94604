#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "xSip/message/SipMessage.h"

/// The signatures that an "OCS" server wants on every message after the NTLM handshake (MS-SIPAE). They are made
/// from the account and the fields of the message that is being built.
namespace ilumerio {

/// The value of an Authorization line, for a request to "sip:<toAddress>".
std::string NtlmSignedAuthorization(const SipMessage& request, std::string_view toAddress,
                                    std::optional<int> expiry = {});
std::string NtlmSignedResponseAuthorization(const SipMessage& response, const DialogInfo& parties);

/// Those values as Proxy-Authorization lines; nothing for any other kind of server.
std::string SignedRequestLine(const SipMessage& request, std::string_view toAddress);
std::string SignedResponseLine(const SipMessage& response, const DialogInfo& parties);

/// The "+sip.instance" of an endpoint: a name-based UUID of the first eight bytes of its id, filled with zeros.
std::string MakeInstanceUuid(std::string_view epid);

}  // namespace ilumerio
