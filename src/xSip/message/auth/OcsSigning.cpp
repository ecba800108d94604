/*
 * Signs SIP messages with the account's NTLM client keys and derives a UUID from an endpoint's id.
 * The exported functions choose the two addresses and the closing fields, and Sign joins them with
 * the message's Call-ID, CSeq, method and tags into the text that NtlmSession signs. Those message
 * fields must therefore have their final values before a signature is asked for. The two line
 * functions wrap the same values, or give an empty string when IsOcs rejects the account.
 */
#include "xSip/message/auth/OcsSigning.h"

#include <atomic>

#include "xSip/message/SharedLines.h"
#include "xSip/message/auth/NtlmSession.h"
#include "xUtil/ByteWriter.h"
#include "xUtil/Log.h"
#include "xUtil/crypto/Digests.h"
#include "xUtil/text/Coding.h"
#include "xUtil/text/Identifiers.h"

namespace ilumerio {
namespace {

/// Counts the signed messages of the process.
int32_t NextCnum() {
    static std::atomic<int32_t> cnum{0};
    return ++cnum;
}

std::string Sign(const SipMessage& message, std::string_view from, std::string_view to, std::string_view lastFields) {
    const SipConfigOptions& options = message.Config().options;
    const std::string crand = Md5Hex8(MakeUniqueId());
    const int32_t cnum = NextCnum();
    // The header value carries crand and cnum beside the signature, so both must be the very
    // values signed here. Making either a second time would break the match.
    const std::string text =
        FormatString("<NTLM><%s><%d><%s><%s><%s><%d><%s><sip:%s><%s><sip:%s><%s><><>%s", crand, cnum, options.realm,
                     options.targetName, message.CallId(), message.CSeq(), MethodName(message.Method()), from,
                     message.FromTag(), to, message.ToTag(), lastFields);
    Log(LogModule::Sip, "OCS::NTLMMessage = %s ", text);

    std::string value = FormatString(
        R"(NTLM qop="auth", opaque="%s", realm="%s", targetname="%s", crand="%s", cnum="%d", response="%s")",
        options.opaque, options.realm, options.targetName, crand, cnum,
        NtlmSession::Sign(text, options.ntlm.ClientSignKey, options.ntlm.ClientSealKey));
    Log(LogModule::Sip, "OCS::Authorization Header = %s ", value);
    return value;
}

std::string ProxyAuthorizationLine(std::string_view value) {
    return FormatString("Proxy-Authorization: %s\r\n", value);
}

}  // namespace

std::string NtlmSignedAuthorization(const SipMessage& request, std::string_view toAddress, std::optional<int> expiry) {
    // An expiry of 0 ends the signed text in <0>, while no expiry ends it in <>.
    return Sign(request, OwnAddress(request.Config()), toAddress, expiry ? FormatString("<%d>", *expiry) : "<>");
}

std::string NtlmSignedResponseAuthorization(const SipMessage& response, const DialogInfo& parties) {
    const std::string domain = "@" + response.Config().domain;
    return Sign(response, UserOf(parties.from) + domain, UserOf(parties.to) + domain,
                FormatString("<><%d>", response.StatusCode()));
}

std::string SignedRequestLine(const SipMessage& request, std::string_view toAddress) {
    return IsOcs(request.Config()) ? ProxyAuthorizationLine(NtlmSignedAuthorization(request, toAddress)) : "";
}

std::string SignedResponseLine(const SipMessage& response, const DialogInfo& parties) {
    return IsOcs(response.Config()) ? ProxyAuthorizationLine(NtlmSignedResponseAuthorization(response, parties)) : "";
}

std::string MakeInstanceUuid(std::string_view epid) {
    const Bytes space = HexDecode("FCACFB038A7346EF91B1E5EBEEABA4FE");
    auto digest = SHA1Digest().Update(space).Update(ByteWriter().Append(epid).ToArray<8>()).Final();
    digest[6] = (digest[6] & 0x0F) | 0x50;  // Version 5
    digest[8] = (digest[8] & 0x3F) | 0x80;  // and variant 1 of RFC 4122.

    // SHA-1 gives 20 bytes and a UUID holds 16, so the last four are dropped.
    std::string uuid = HexEncode(ByteView(digest).first(16));
    // Each position counts the dashes already inserted, so they must ascend: 13 is 8 + 1 + 4, and
    // the groups come out as 8-4-4-4-12.
    for (const size_t dash : {8, 13, 18, 23})
        uuid.insert(dash, 1, '-');
    return uuid;
}

}  // namespace ilumerio
