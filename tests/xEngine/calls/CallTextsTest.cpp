#include <gmock/gmock.h>

#include "platform/system/Clock.h"
#include "tests/xEngine/calls/Offers.h"
#include "xEngine/calls/CallLog.h"
#include "xEngine/calls/Conference.h"
#include "xEngine/calls/HandoffText.h"
#include "xEngine/calls/RemoteMedia.h"
#include "xEngine/calls/media/CallTones.h"
#include "xEngine/calls/media/TunnelKey.h"

namespace ilumerio::test {
namespace {

using testing::HasSubstr;
using testing::Not;

TEST(RemoteMedia, AnOfferedFileStaysInTheDownloadFolder) {
    const std::pair<std::string, std::string> cases[] = {
        {"../../x", "x"},          {"C:\\Users\\me\\résumé.pdf\r", "résumé.pdf"},
        {"/etc/passwd", "passwd"}, {"a/.\x01.", "received-file"},
        {"a/", "received-file"},   {".", "received-file"},
    };
    for (const auto& [offered, stored] : cases) {
        const SessionDescription offer = SessionOffer(CodecId::FileTransfer, false, offered);
        EXPECT_EQ(RecordOfOffer("id", offer, "/in").Collab.Path, "/in/" + stored);
        EXPECT_EQ(RecordOfOffer("id", offer, "/in/").Collab.Path, "/in/" + stored);
    }
}

TEST(RemoteMedia, ASessionKeepsItsVoiceInTheSecondStream) {
    const CallRecord call = RecordOfOffer("id", SessionOffer(CodecId::AppShare, true), "/in");
    EXPECT_EQ(call.Collab.Type, CollabType::AppShare);
    EXPECT_TRUE(call.SessionHasVoice && !call.HasVideo);
    EXPECT_EQ(std::pair(call.A.CodecName, call.A.RemotePort), std::pair(std::string("APPSH"), 5008));
    EXPECT_EQ(std::pair(call.V.CodecName, call.V.RemotePort), std::pair(std::string("PCMU"), 5004));
}

TEST(RemoteMedia, OnlyABuddysCallIsEnciphered) {
    SessionDescription offer = AudioOffer();
    EXPECT_TRUE(RecordOfOffer("id", offer, "").A.HeaderEncrypt);
    EXPECT_EQ(RecordOfOffer("id", offer, "").P2P.MediaKey, offer.MediaKey);

    offer.FromServer = true;
    const CallRecord dialledIn = RecordOfOffer("id", offer, "");
    EXPECT_TRUE(!dialledIn.A.HeaderEncrypt && dialledIn.A.PlainSipPeer && dialledIn.P2P.MediaKey.empty());
}

TEST(Conference, PositionsHaveFixedSsrcsAndSurviveTheOffer) {
    EXPECT_EQ(VideoConferenceAttributes(MakeConferenceLayout(7, "a", {"b"}).Parties),
              "a=videoconf:true\r\na=parties:2\r\na=party0:a;ssrc=286331153\r\na=party1:b;ssrc=572662306\r\n");
    EXPECT_EQ(MakeConferenceLayout(7, "a", {"b", "c", "d", "e", "f"}).Parties.at(5).Ssrc, 0x55555555u);

    const CallRecord invited = RecordOfOffer("id", VideoOffer("a:11||c:33|"), "");
    EXPECT_TRUE(invited.Collab.VideoConference && invited.V.Layout.Conference);
    ASSERT_EQ(invited.V.Layout.Parties.size(), 2u);
    EXPECT_EQ(invited.V.Layout.Parties.at(2).SipId, "c");
    EXPECT_EQ(invited.V.Layout.Parties.at(2).Ssrc, 33u);
}

TEST(CallLog, TheDurationCountsFromTheAnswer) {
    CallRecord call = RecordOfOffer("id", AudioOffer("<bob>"), "");
    StartCallLog(call);
    Clock::Advance(std::chrono::hours(1));
    EXPECT_THAT(CallLogEntry(call, true),
                HasSubstr("<sipid>&lt;bob&gt;</sipid><status>Missed</status><duration>0</duration><starttime>2"));

    MarkConnected(call);
    Clock::Advance(std::chrono::days(25));  // Longer than 32 bits of milliseconds reach.
    call.Incoming = false;
    EXPECT_THAT(CallLogEntry(call, true), testing::ContainsRegex("Outgoing</status><duration>21600..<"));
}

constexpr char kHandedOver[] =
    "<Cs><C>10.0.0.1|16000|10.0.0.2|5004|0|PCMU|0|0|-1|10.0.0.1|16002|10.0.0.2|5006|0|H263|34|34|-1|3|15|"
    "F|0|0|0|0|T|1.2.3.4|4002|1.2.3.4|4004|F|2|F|SECRETSECRET0123|YXxi|8|F|T|T|Ym9i|F||F|F|F|T|bm93|1234|T|0|F</C></"
    "Cs>";

TEST(HandoffText, EveryItemKeepsItsPlace) {
    std::optional<CallRecord> call = ReadHandoffText(kHandedOver);
    ASSERT_TRUE(call);
    EXPECT_EQ(call->CallId, "a|b");
    EXPECT_EQ(call->RemoteSipId, "bob");
    EXPECT_EQ(call->State, CallState::Held);
    EXPECT_EQ(call->V.FrameRate, 15);
    EXPECT_EQ(call->P2P.VPort, 4004);
    EXPECT_EQ(call->P2P.MediaKey, "SECRETSECRET0123");
    EXPECT_EQ(call->ConnectedAtMs, 1234u);
    EXPECT_TRUE(call->Incoming && call->HasVideo && call->P2P.VideoCanPause && !call->Muted);

    call->A.Channel = 5;
    EXPECT_EQ(WriteHandoffText({*call}), std::string("<E>") + kHandedOver + "</E>");
    EXPECT_EQ(WriteHandoffText({}), "<E><Cs></Cs></E>");
}

TEST(HandoffText, RestoresNothingFromNonsense) {
    for (const char* text : {"", "<Cs></Cs>", "<Cs><C>", "<Cs><C>1|2|3</C></Cs>"}) {
        EXPECT_FALSE(ReadHandoffText(text)) << text;
    }
}

TEST(HandoffText, TheLogNeverSeesTheKeys) {
    const CallRecord call = *ReadHandoffText(kHandedOver);
    const std::string masked = MaskMediaKeys(WriteHandoffText({call, call}));
    EXPECT_THAT(masked, Not(HasSubstr("SECRET")));
    EXPECT_THAT(masked, HasSubstr("|2|F|****************|YXxi|"));
}

TEST(TunnelKey, FindsItsCallWhateverTheCallId) {
    EXPECT_EQ((TunnelKey{"id", PortDirection::Answer, PortKind::AddedVideo}).First(), "P2PMEDIATUNNEL.id.2.5");
    EXPECT_EQ((TunnelKey{"id", PortDirection::Offer, PortKind::VideoCall}).Second(), "P2PMEDIATUNNEL.id.1.2.1");
    for (const char* callId : {"id", "7@10.0.0.1", "a.1.2"}) {
        for (const PortKind kind : {PortKind::AudioCall, PortKind::SessionWithVoice}) {
            const TunnelKey key{callId, PortDirection::Answer, kind};
            EXPECT_EQ(TunnelKey::Parse(key.First()), key) << key.First();
        }
    }
    for (const char* text : {"P2P.TUNNEL", "P2PMEDIATUNNEL.", "P2PMEDIATUNNEL.id.3.1", "P2PMEDIATUNNEL.id.1.2"}) {
        EXPECT_FALSE(TunnelKey::Parse(text)) << text;
    }
}

TEST(CallTones, LettersSoundLikeTheirKeys) {
    std::string tones;
    for (const char character : std::string_view("09*#aCdkOpSTvwZ+/")) {
        tones += KeyToneOf(character).value_or('-');
    }
    EXPECT_EQ(tones, "09SP22356778899--");
}

}  // namespace
}  // namespace ilumerio::test
