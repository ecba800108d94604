#include "xEngine/calls/Availability.h"

#include <gmock/gmock.h>

#include "tests/xEngine/calls/Offers.h"

namespace ilumerio::test {
namespace {

using enum CallState;
using enum CollabType;

struct Item {
    CollabType type;
    CallState state = Connected;
    bool incoming = false;
    bool secondStream = false;
};

CallSet SetOf(const std::vector<Item>& items, ConferenceKind conference = ConferenceKind::None) {
    CallSet calls;
    for (const Item& item : items) {
        CallRecord& call = calls.Records[std::to_string(calls.Records.size())];
        call.Collab.Type = item.type;
        call.Collab.IsCollab = item.type != Call;
        call.State = item.state;
        call.Incoming = item.incoming;
        (item.type == Call ? call.HasVideo : call.SessionHasVoice) = item.secondStream;
    }
    if (conference != ConferenceKind::None) calls.Conferences.push_back({conference});
    return calls;
}

TEST(Availability, CallButtonsFollowTheCalls) {
    using enum FeatureState;
    const struct {
        const char* name;
        CallSet calls;
        FeatureState basic, conferenceAndVideo, voicemail;
    } cases[] = {
        {"idle", {}, On, On, Off},
        {"a transfer", SetOf({{FileTransfer}}), On, On, Off},
        {"one call", SetOf({{Call}}), PutOnHold, Off, Off},
        {"one held call", SetOf({{Call, Held}}), On, Off, On},
        {"two calls", SetOf({{Call, Held}, {Call}}), Off, Off, Off},
        {"a video call", SetOf({{.type = Call, .secondStream = true}}), Off, Off, Off},
        {"a conference", SetOf({}, ConferenceKind::Audio), Off, Off, Off},
    };
    for (const auto& c : cases) {
        const FeatureEvent features = ComputeFeatures(c.calls, true);
        EXPECT_THAT((std::array{features.CallBasic, features.CallConference, features.Video.Basic, features.Voicemail}),
                    testing::ElementsAre(c.basic, c.conferenceAndVideo, c.conferenceAndVideo, c.voicemail))
            << c.name;
    }
    EXPECT_EQ(ComputeFeatures(SetOf({{Call, Held}}), false).Voicemail, Off);
}

TEST(Availability, SessionsAreLimitedByKindAndTheScreenIsSharedOnce) {
    using enum FeatureState;
    const FeatureEvent two = ComputeFeatures(SetOf({{FileTransfer}, {FileTransfer}, {AlbumShare}}), false);
    EXPECT_EQ(two.FileTransfer.Basic, Off);
    EXPECT_EQ(two.AlbumSharing.Basic, On);

    const auto sharing = [](const CallSet& calls) { return ComputeFeatures(calls, false).AppSharing; };
    EXPECT_EQ(sharing(SetOf({{AppShare, Connected, true}})).Basic, On);
    EXPECT_EQ(sharing(SetOf({{AppShare, Connected, false}})).Basic, Off);
    EXPECT_EQ(sharing(SetOf({{DesktopShare, Connected, true}})).Basic, Off);
    EXPECT_EQ(sharing(SetOf({{DesktopShare, Connected, false}})).Basic, On);
    EXPECT_EQ(sharing(SetOf({}, ConferenceKind::AppShare)).Conference, On);
}

TEST(Availability, TheEventIsWhatTheScreensRead) {
    FeatureEvent features = ComputeFeatures(SetOf({{Call}}), false);
    features.CamLocked = true;
    EXPECT_THAT(
        features.ToXml(),
        testing::StartsWith("<xelvar2Flex><command>ALLOWFEATURE</command><data><call><presence>check</presence>"
                            "<basic>putonhold</basic><conference>off</conference><recording>on</recording>"
                            "<link>off</link><adhoc>off</adhoc><voicemail>off</voicemail></call><video>"
                            "<presence>check</presence><basic>off</basic><conference>off</conference></video>"));
    EXPECT_THAT(features.ToXml(), testing::EndsWith("</videomessage><resource><mic>unlocked</mic><cam>locked</cam>"
                                                    "</resource></data></xelvar2Flex>"));
}

TEST(Availability, OffersAreAdmittedByWhatIsRunning) {
    using enum Admission;
    const Item shareWithVoice{.type = AppShare, .secondStream = true};
    const struct {
        const char* name;
        CallSet calls;
        SessionDescription offer;
        Admission expected;
    } cases[] = {
        {"idle", {}, VideoOffer(), Ring},
        {"beside a call", SetOf({{Call}}), AudioOffer(), Wait},
        {"beside a held call", SetOf({{Call, Held}}), AudioOffer(), Ring},
        {"beside a ringing call", SetOf({{Call, Alerting}}), AudioOffer(), Refuse},
        {"a third call", SetOf({{Call}, {Call, Held}}), AudioOffer(), RefuseAsMissed},
        {"video beside a call", SetOf({{Call, Held}}), VideoOffer(), Refuse},
        {"during a conference", SetOf({}, ConferenceKind::AppShare), AudioOffer(), Refuse},
        {"during a share with voice", SetOf({shareWithVoice}), AudioOffer(), Refuse},
        {"during a silent share", SetOf({{AppShare}}), AudioOffer(), Ring},
        {"a file during a call", SetOf({{Call}}), SessionOffer(CodecId::FileTransfer), Ring},
        {"a stream during a call", SetOf({{Call}}), SessionOffer(CodecId::AudioStream), Refuse},
        {"voice during a stream", SetOf({{VideoStream}}), SessionOffer(CodecId::DesktopShare, true), Refuse},
        {"a third file", SetOf({{FileTransfer}, {FileTransfer, Alerting}}), SessionOffer(CodecId::FileTransfer),
         Refuse},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Admit(c.calls, c.offer), c.expected) << c.name;
    }
}

TEST(Availability, AFurtherCallNeedsTheOthersOnHold) {
    EXPECT_TRUE(MayPlaceCall(SetOf({{Call}}))) << "a transfer places its call beside the connected one";
    EXPECT_TRUE(MayPlaceCall(SetOf({{Call, Held}, {Call, Held}})));
    EXPECT_FALSE(MayPlaceCall(SetOf({{Call, Held}, {Call}})));
    EXPECT_FALSE(MayPlaceCall(SetOf({{Call}, {FileTransfer}})));
}

TEST(Availability, EachKindOfOfferHasItsFeatureBit) {
    const std::pair<SessionDescription, size_t> cases[] = {
        {AudioOffer(), 4},
        {VideoOffer(), 6},
        {VideoOffer("bob:1|"), 7},
        {SessionOffer(CodecId::FileTransfer), 8},
        {SessionOffer(CodecId::AppShare, true), 10},
        {SessionOffer(CodecId::AlbumShare), 11},
        {SessionOffer(CodecId::AudioStream), 12},
        {SessionOffer(CodecId::VideoStream), 13},
    };
    for (const auto& [offer, position] : cases) {
        EXPECT_FALSE(IsFeatureOn(std::string(position, '1') + "0", offer)) << position;
        EXPECT_TRUE(IsFeatureOn(std::string(position, '0'), offer)) << position;
    }
    EXPECT_TRUE(IsFeatureOn(std::string(20, '0'), SessionOffer(CodecId::DesktopShare)));
}

}  // namespace
}  // namespace ilumerio::test
