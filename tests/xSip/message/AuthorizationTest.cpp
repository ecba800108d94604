/*
 * Checks the answers to Digest and NTLM challenges from the bottom up. The ciphers and the
 * response functions are first held against published examples; then SipMessage builds whole
 * requests from a challenge, and the tests take the header apart again. A completed NTLM handshake
 * leaves its keys in the settings of the message that answered, and a copy of those settings is
 * what lets later messages be signed.
 */
#include <gmock/gmock.h>

#include "tests/xSip/message/Samples.h"
#include "xSip/message/auth/ChallengeParameter.h"
#include "xSip/message/auth/DigestResponse.h"
#include "xSip/message/auth/NtlmCiphers.h"
#include "xSip/message/auth/NtlmSession.h"
#include "xUtil/text/Coding.h"

namespace ilumerio {
namespace {

using namespace sample;
using testing::HasSubstr;
using testing::MatchesRegex;
using testing::Not;

std::string Hex(std::string_view bytes) {
    return HexEncode(AsBytes(bytes));
}

std::string AuthorizationOf(const SipMessage& message) {
    // Also finds Proxy-Authorization, whose name ends the same way, and yields an empty string
    // when neither header is there.
    return TextBetween(message.Text(), "Authorization: ", "\r\n");
}

/// The CHALLENGE of MS-NLMP 4.2.4.3.
std::string NtlmChallenge() {
    return Base64Encode(
        HexDecode("4E544C4D53535000020000000C000C003800000033828AE20123456789ABCDEF00000000000000002400240044000000"
                  "060070170000000F53006500720076006500720002000C0044006F006D00610069006E0001000C005300650072007600"
                  "6500720000000000"));
}

TEST(NtlmCiphers, MatchThePublishedVectors) {
    EXPECT_EQ(HexEncode(MD4Digest::Digest(AsBytes(""))), "31d6cfe0d16ae931b73c59d7e0c089c0");  // RFC 1320
    EXPECT_EQ(HexEncode(MD4Digest::Digest(AsBytes(Join(std::vector<std::string>(8, "1234567890"), "")))),
              "e33b4ddc9c38f2199c3e7b164fcc0536");
    EXPECT_EQ(Md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");                                     // RFC 1321
    EXPECT_EQ(HexEncode(HmacMd5::Compute(AsBytes("Jefe"), AsBytes("what do ya want for nothing?"))),  // RFC 2202
              "750c783e6ab0b503eaa86e310a5db738");
    EXPECT_EQ(
        HexEncode(HmacMd5::Compute(Bytes(80, 0xAA), AsBytes("Test Using Larger Than Block-Size Key - Hash Key First"))),
        "6b1ab7fe4bd7bf8f0b62e6ce61b9d0cd");
    EXPECT_EQ(CRC32::Compute(AsBytes("123456789")), 0xCBF43926);

    // Zero bytes in give the bare key stream out. The second call must go on at the fourth byte of
    // the stream instead of starting again.
    RC4 stream(Bytes{1, 2, 3, 4, 5});  // RFC 6229
    EXPECT_EQ(HexEncode(stream.Process(Bytes(3))), "b23963");
    EXPECT_EQ(HexEncode(stream.Process(Bytes(5))), "05f03dc027");
}

TEST(Digest, MatchesTheExampleOfRfc2617) {
    // The nine values are all strings, so a swapped pair would still compile: user, password,
    // realm, method, uri, nonce, qop, cnonce, nc.
    EXPECT_EQ(DigestResponse({"Mufasa", "Circle Of Life", "testrealm@host.com", "GET", "/dir/index.html",
                              "dcd98b7102dd2f0e8b11d0f600bfb0c093", "auth", "0a4f113b", "00000001"}),
              "6629fae49393a05397450978507c4ef1");
}

TEST(Digest, AnswersAChallenge) {
    SipMessage invite(Account());
    invite.BuildInvite(
        AudioCall(), {},
        {ChallengeKind::ProxyAuthenticate, R"(digest realm="r", nonce="n", qop="auth,auth-int",opaque=o)"}, "", "");
    const std::string line = AuthorizationOf(invite);
    EXPECT_THAT(invite.Text(), HasSubstr("\r\nProxy-Authorization: DIGEST "));
    EXPECT_THAT(line,
                MatchesRegex(R"(DIGEST username="ann",realm="r",nonce="n",uri="sip:bob@x.org;transport=UDP",)"
                             R"(response="\w+",cnonce="[0-9A-F]+",nc=[0-9A-F]{8},qop=auth,algorithm=MD5,opaque="o")"));
    // The sender chooses cnonce and nc, so the expected response is computed from the ones found
    // in the header. Of the two qop values offered, auth is taken.
    EXPECT_EQ(ChallengeParameter(line, "response"),
              DigestResponse({"ann", "secret", "r", "INVITE", "sip:bob@x.org;transport=UDP", "n", "auth",
                              ChallengeParameter(line, "cnonce"), ChallengeParameter(line, "nc")}));

    const auto answer = [](const char* challenge, uint32_t mask) {
        SipStackConfig config = Account();
        // The mask selects the parameters that are written. 1023 has ten bits set, and the full
        // answer above has ten parameters; 1023 - 16 clears the fifth bit, and the fifth
        // parameter, response, is missing below. 0 leaves only the scheme name.
        config.digestMask = mask;
        SipMessage request(config);
        request.BuildRegister({ChallengeKind::WwwAuthenticate, challenge}, "");
        return AuthorizationOf(request);
    };
    // RFC 3261 22.4: the uri is the Request-URI, whatever domain the challenge names.
    EXPECT_EQ(answer("Digest realm=r,nonce=n,domain=sip:d", 1023 - 16),
              R"(DIGEST username="ann",realm="r",nonce="n",uri="sip:x.org;transport=UDP",algorithm=MD5)");
    EXPECT_EQ(answer("Digest realm=r,nonce=n", 0), "DIGEST");
    // Names in any case, white space around "=", and commas in quotes, as servers write them.
    EXPECT_THAT(answer(R"(Digest REALM = "a, b" ,Nonce="n,1", qop = "auth-int, auth")", 1023),
                MatchesRegex(R"(DIGEST username="ann",realm="a, b",nonce="n,1",.*,qop=auth,algorithm=MD5)"));
    EXPECT_THAT(answer(R"(Digest realm="r",nonce="n",qop="auth-int")", 1023), Not(HasSubstr("qop")));
    EXPECT_EQ(answer("Basic realm=r,nonce=n", 1023), "");
}

TEST(Ntlm, MatchesTheExampleOfItsStandard) {
    // Replaces the random bytes by the example's: a request for 8 bytes gets the client challenge,
    // any other size the session key. Without this the expected values would change from run to
    // run.
    const NtlmEnvironment fixed{
        [](std::span<uint8_t> bytes) { std::ranges::fill(bytes, bytes.size() == 8 ? 0xAA : 0x55); }};
    NtlmSession session;
    ASSERT_TRUE(session.SetChallenge(NtlmChallenge()));
    const std::string message =
        Base64Decode(session.CreateAuthenticateMessage({"Domain", "User", "Password", "COMPUTER"}, fixed));
    // A field is 2 bytes of length, 2 of allocated length and 4 of offset, little-endian. The mask
    // drops the allocated length: 0x00080008 gives 8, the size of the user name. size needs its
    // own statement, because both reads move the reader and the order in which arguments are
    // evaluated is not fixed.
    const auto field = [&](size_t at) {
        ByteReader reader(AsBytes(message).subspan(at));
        const size_t size = reader.U32Le() & 0xFFFF;
        return Hex(message.substr(reader.U32Le(), size));
    };

    EXPECT_EQ(Hex(message.substr(0, 12)), "4e544c4d5353500003000000");
    EXPECT_EQ(field(12), "86c35097ac9cec102554764a57cccc19aaaaaaaaaaaaaaaa");
    EXPECT_THAT(field(20), testing::StartsWith("68cd0ab851e51c96aabc927bebef6a1c0101"));
    EXPECT_EQ(field(36), "5500730065007200");
    EXPECT_EQ(field(52), "c5dad2544fc9799094ce1ce90bc9d03e");
    EXPECT_EQ(Hex(message.substr(60, 12)), "158288620501280a0000000f");
    EXPECT_EQ(Hex(session.Keys().ClientSignKey), "4788dc861b4782f35d43fd98fe1a2d39");
    EXPECT_EQ(Hex(session.Keys().ClientSealKey), "59f600973cc4960a25480a7c196e4c58");

    // Made with Python's hmac and OpenSSL's RC4, since the example does not sign in datagram mode.
    EXPECT_EQ(NtlmSession::Sign("text", session.Keys().ClientSignKey, session.Keys().ClientSealKey),
              "010000007e9848d68ab624fe64000000");
}

TEST(Ntlm, CountsTimeFrom1601) {
    constexpr int64_t kSecondsTo1970 = 11'644'473'600;
    // now counts steps of 100 nanoseconds, so ten million make a second; the start of 1970 is
    // 116,444,736,000,000,000.
    EXPECT_NEAR(NtlmEnvironment::System().now / 10'000'000 - kSecondsTo1970, std::time(nullptr), 600);
}

TEST(Ntlm, TheHandshakeYieldsTheKeysThatSignLaterMessages) {
    const auto answer = [](const std::string& parameters) {
        SipMessage request(Account("ann", "OCS"));
        request.BuildRegister({ChallengeKind::WwwAuthenticate, "NTLM realm=r, targetname=t, version=3" + parameters},
                              "");
        return request;
    };
    const SipMessage first = answer("");
    EXPECT_EQ(AuthorizationOf(first), R"(NTLM qop="auth", realm="r", targetname="t", gssapi-data="", version=3)");
    EXPECT_FALSE(first.Config().options.ntlm.Valid);
    // A challenge without data only opens the handshake, and one with just nine bytes of data is
    // no use either: neither yields keys.
    EXPECT_FALSE(answer(", gssapi-data=TlRMTVNTUAAC").Config().options.ntlm.Valid);

    const SipMessage second = answer(", opaque=o, gssapi-data=\"" + NtlmChallenge() + "\"");
    EXPECT_THAT(AuthorizationOf(second),
                HasSubstr(R"(qop="auth", opaque="o", realm="r", targetname="t", gssapi-data="TlRMTVNTUAAD)"));
    SipStackConfig config = second.Config();
    ASSERT_TRUE(config.options.ntlm.Valid);
    // The messages below are built without a challenge, so realm and target name must come from
    // the settings; they are the <r><t> of the signed text.
    config.options.realm = "r";
    config.options.targetName = "t";

    const auto expectSigned = [&](const SipMessage& message, const std::string& fields) {
        const std::string line = AuthorizationOf(message);
        // The order of the fields is part of what is signed. crand and cnum are the sender's
        // choice and are read back from the header.
        const std::string text = "<NTLM><" + ChallengeParameter(line, "crand") + "><" +
                                 ChallengeParameter(line, "cnum") + "><r><t><call><" + std::to_string(message.CSeq()) +
                                 ">" + fields;
        EXPECT_EQ(ChallengeParameter(line, "response"),
                  NtlmSession::Sign(text, config.options.ntlm.ClientSignKey, config.options.ntlm.ClientSealKey));
    };
    SipMessage bye(config);
    bye.BuildBye("bob", Dialog(), true);
    expectSigned(bye, "<BYE><sip:ann@x.org><mine><sip:bob@x.org><his><><><>");
    // From and To stay those of the INVITE, so bob comes first although ann answers. A response
    // adds its status as one more field after the three empty ones that end a request's text.
    expectSigned(Parsed(Parsed(Invite(), config).BuildEmptyResponse(480)),
                 "<INVITE><sip:bob@x.org><his><sip:ann@x.org><><><><><480>");
}

TEST(Ntlm, TheSessionsKeysStayWithTheMessageThatTookThem) {
    const SipStackConfig account = Account("ann", "OCS");
    // One message is made before the handshake and one after it; neither they nor account may see
    // the keys that request took.
    const SipMessage before(account);
    SipMessage request(account);
    request.BuildRegister({ChallengeKind::WwwAuthenticate,
                           "NTLM realm=r, targetname=t, version=3, gssapi-data=\"" + NtlmChallenge() + "\""},
                          "");
    ASSERT_TRUE(request.Config().options.ntlm.Valid);
    // The settings that the messages of the account share are never changed in place.
    EXPECT_FALSE(before.Config().options.ntlm.Valid);
    EXPECT_FALSE(SipMessage(account).Config().options.ntlm.Valid);
    EXPECT_FALSE(account.options.ntlm.Valid);
}

}  // namespace
}  // namespace ilumerio
