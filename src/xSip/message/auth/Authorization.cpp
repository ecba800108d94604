#include "xSip/message/SequenceCounter.h"
#include "xSip/message/SharedLines.h"
#include "xSip/message/SipMessage.h"
#include "xSip/message/auth/ChallengeParameter.h"
#include "xSip/message/auth/DigestResponse.h"
#include "xSip/message/auth/NtlmSession.h"
#include "xUtil/Log.h"
#include "xUtil/crypto/Digests.h"
#include "xUtil/text/Identifiers.h"
#include "xUtil/text/Text.h"

namespace ilumerio {
namespace {

/// Empty for a method that we never send with credentials.
std::string DigestUri(const SipStackConfig& config, SipMethod method, std::string_view challenge,
                      std::string_view calledParty) {
    switch (method) {
    case SipMethod::Register:
        return RegisterUri(config);
    case SipMethod::Message:
    case SipMethod::Update: {
        const std::string domain = config.digestUri ? "" : ChallengeParameter(challenge, "domain");
        return domain.empty() ? "sip:" + config.domain : domain;
    }
    case SipMethod::Invite:
        return FormatString("sip:%s@%s%s", calledParty, config.domain, TransportParameter(config));
    case SipMethod::Publish:
    case SipMethod::Subscribe:
        return "sip:" + OwnAddress(config);
    default:
        return {};
    }
}

std::string DigestLine(const SipStackConfig& config, SipMethod method, const SipChallenge& challenge,
                       std::string_view calledParty) {
    const SipConfigStrings& credentials = config.credentials;
    DigestInput input{.user = IsIms(config) ? credentials.imsIdentity + "@" + config.domain : credentials.authName,
                      .password = credentials.password,
                      .realm = ChallengeParameter(challenge.text, "realm"),
                      .method = std::string(MethodName(method)),
                      .uri = DigestUri(config, method, challenge.text, calledParty),
                      .nonce = ChallengeParameter(challenge.text, "nonce"),
                      .qop = DigestQop(challenge.text),
                      .cnonce = MakeUniqueId(),
                      .nonceCount = FormatHex8(static_cast<uint32_t>(SequenceCounter::Current()))};
    std::erase(input.cnonce, '_');
    const std::string algorithm = ChallengeParameter(challenge.text, "algorithm", "MD5");
    const std::string opaque = ChallengeParameter(challenge.text, "opaque");
    if (input.realm.empty() || input.nonce.empty() || algorithm.empty()) return {};

    std::string line = challenge.kind == ChallengeKind::ProxyAuthenticate ? "Proxy-" : "";
    line += "Authorization: DIGEST ";
    const auto add = [&](DigestParameter bit, CheckedFormat<1> format, std::string_view value) {
        if (config.digestMask & static_cast<uint32_t>(bit)) line += FormatString(format, value) + ",";
    };
    add(DigestParameter::Username, "username=\"%s\"", input.user);
    add(DigestParameter::Realm, "realm=\"%s\"", input.realm);
    add(DigestParameter::Nonce, "nonce=\"%s\"", input.nonce);
    add(DigestParameter::Uri, "uri=\"%s\"", input.uri);
    add(DigestParameter::Response, "response=\"%s\"", DigestResponse(input));
    if (!input.qop.empty()) {
        add(DigestParameter::Cnonce, "cnonce=\"%s\"", input.cnonce);
        add(DigestParameter::Nc, "nc=%s", input.nonceCount);
        add(DigestParameter::Qop, "qop=%s", input.qop);
    }
    add(DigestParameter::Algorithm, "algorithm=%s", algorithm);
    if (!opaque.empty()) add(DigestParameter::Opaque, "opaque=\"%s\"", opaque);
    line.pop_back();
    return line;
}

std::string NtlmLine(SipStackConfig& config, std::string_view challenge, std::string_view calledParty) {
    Log(LogModule::Sip, "OCS challenge=%s calledParty=%s", challenge, calledParty);
    const NtlmCredentials credentials{.user = config.credentials.authName,
                                      .password = config.credentials.password,
                                      .workstation = config.localAddress};
    const std::string token =
        NtlmCreateAuthenticate(ChallengeParameter(challenge, "gssapi-data"), credentials, config.options.ntlm);
    const std::string opaque = ChallengeParameter(challenge, "opaque");
    return FormatString(
        R"(Authorization: NTLM qop="auth",%s realm="%s", targetname="%s", gssapi-data="%s", version=%s)",
        opaque.empty() ? "" : FormatString(" opaque=\"%s\",", opaque), ChallengeParameter(challenge, "realm"),
        ChallengeParameter(challenge, "targetname"), token, ChallengeParameter(challenge, "version"));
}

}  // namespace

std::string DigestResponse(const DigestInput& input) {
    const std::string ha1 = Md5Hex(input.user + ":" + input.realm + ":" + input.password);
    const std::string ha2 = Md5Hex(input.method + ":" + input.uri);
    const std::string protection =
        input.qop.empty() ? "" : input.nonceCount + ":" + input.cnonce + ":" + input.qop + ":";
    return Md5Hex(ha1 + ":" + input.nonce + ":" + protection + ha2);
}

std::string SipMessage::BuildAuthorization(const SipChallenge& challenge, std::string_view calledParty) {
    std::string line;
    if (StartsWith(challenge.text, "Digest", true)) {
        line = DigestLine(Config(), m_Method, challenge, calledParty);
    } else if (StartsWith(challenge.text, "NTLM", true)) {
        // The session's keys go into settings of this message's own: those it had are shared.
        auto settings = std::make_shared<SipStackConfig>(Config());
        line = NtlmLine(*settings, challenge.text, calledParty);
        m_Config = std::move(settings);
    }
    return line.empty() ? line : WithoutLineBreaks(std::move(line)) + "\r\n";
}

}  // namespace ilumerio
