/*
 * Feeds short literal texts to the readers of SDP, presence, watcher, message-waiting and DTMF
 * bodies, and compares notices and handoff documents with their exact written form. The SDP tests
 * go through one helper that adds the session lines and fixes the account's codecs, so each case
 * spells out just its media section. Some tests pass the same object to a second call on purpose,
 * because what remains from the first call is part of what they check.
 */
#include <gmock/gmock.h>

#include "xSip/stack/documents/HandoffDocument.h"
#include "xSip/stack/documents/P2PNotice.h"
#include "xSip/stack/documents/PresenceDocument.h"
#include "xSip/stack/documents/SdpReader.h"
#include "xSip/stack/documents/ServerNotices.h"
#include "xSip/stack/documents/WatcherInfo.h"

namespace ilumerio::sip_stack {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Presence documents count only with this declaration in front, and written notices must begin
// with exactly these characters.
const std::string kDeclaration = R"(<?xml version="1.0"?>)";

// The c= line stands before the media, so a section without its own address takes 10.0.0.9. PCMA
// is left out of the account's codecs, which lets the cases offer a codec that must be passed
// over.
bool Parse(const std::string& media, SipCall& call) {
    SipStackConfig account;
    account.audioCodecs = "PCMU G729 SPEEX";
    return ParseSDP("v=0\nc=IN IP4 10.0.0.9\r\n" + media, account, {{VideoSize::Cif, 30, "H263-1998"}}, call);
}

TEST(SdpReader, TakesThePeersFirstCodecThatWeHave) {
    // The order of the m= line decides, not that of the account. In the first case 8 is PCMA,
    // which the account lacks, so 0 wins. 18 needs no rtpmap, but 97 without one is skipped. A
    // mapping for 101 has no effect when the m= line doesn't list 101, and there 10 follows its
    // own rtpmap to Speex. RTP/SAVP without a crypto line yields no codec.
    const struct {
        std::string media;
        CodecId codec;
        int peerPayload;
    } cases[] = {
        {"RTP/AVP 8 0 18\na=rtpmap:8 PCMA/8000\na=rtpmap:0 pcmu/8000\n", CodecId::Pcmu, 0},
        {"RTP/AVP 97 3 18\n", CodecId::G729, 18},
        {"RTP/AVP 1 10\na=rtpmap:101 PCMU/8000\na=rtpmap:10 speex/8000\n", CodecId::Speex, 10},
        {"RTP/AVP 97 8 x -0 99999999999\n", CodecId::None, 0},
        {"RTP/AVP  97  0 18 \r\na=rtpmap:97 speex /8000\r\n", CodecId::Speex, 97},
        {"RTP/SAVP 0\n", CodecId::None, 0},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.media);
        SipCall call;
        EXPECT_EQ(Parse("m=audio 6000 " + test.media, call), test.codec != CodecId::None);
        // Payload type 0 stands for PCMU as well as for no match, so the codec has to be checked
        // too.
        EXPECT_EQ(call.audio.CodecId, test.codec);
        EXPECT_EQ(call.audio.PeerPayloadType, test.peerPayload);
    }
}

// With useDialoutConfig the number must be listed in the m= line and mapped to telephone-event at
// 8000; 97 at 16000 gives none. Without it, 101 is set even though nobody offered it.
TEST(SdpReader, TakesTheStandardEndsTelephoneEventsOnlyWhereOffered) {
    const struct {
        bool fromDialout;
        std::string media;
        std::optional<int32_t> events;
    } cases[] = {
        {true, "RTP/AVP 0 96\r\na=rtpmap:96 telephone-event/8000\r\na=fmtp:96 0-16\r\n", 96},
        {true, "RTP/AVP 0 101\na=rtpmap:101 Telephone-Event/8000", 101},
        {true, "RTP/AVP 0\r\n", std::nullopt},
        {true, "RTP/AVP 0 97\r\na=rtpmap:97 telephone-event/16000\r\n", std::nullopt},
        {true, "RTP/AVP 0\r\na=rtpmap:101 telephone-event/8000\r\n", std::nullopt},
        {false, "RTP/AVP 0\r\n", 101},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.media);
        SipCall call{.useDialoutConfig = test.fromDialout};
        ASSERT_TRUE(Parse("m=audio 6000 " + test.media, call));
        EXPECT_EQ(call.audio.PeerEventPayloadType, test.events);
    }
}

TEST(SdpReader, ReadsKeysPartiesAndRemovedVideo) {
    SipCall call{.useDialoutConfig = true};
    // The parties count is far above the two entries present, so it must not be relied on as a
    // size. Entries come out by their index, party0 before party1, although the text has them
    // reversed.
    ASSERT_TRUE(
        Parse("m=audio 6000 RTP/SAVP 0\na=crypto:2 SUITE inline:KEY|2^31|1:1\n"
              "m=video 6002 RTP/AVP 99\na=rtpmap:99 H263-1998/90000\na=fmtp:99 CIF=1\n"
              "a=videoconf:true\na=parties:2147483647\na=party1:u2;ssrc=22\na=party0:u1;ssrc=11\n",
              call));
    EXPECT_EQ(call.audio.Address, "10.0.0.9");
    EXPECT_TRUE(call.audio.RemoteCrypto.Enabled);
    // The key ends at the first "|"; the lifetime and the number pair after it are dropped.
    EXPECT_EQ(call.audio.RemoteCrypto.Suite + " " + call.audio.RemoteCrypto.Key, "SUITE KEY");
    EXPECT_EQ(call.video.CodecId, CodecId::H263Plus);
    EXPECT_EQ(call.conferenceAttributes, "u1:11|u2:22|");

    // Reuses the filled call: a description with no audio section must clear the earlier audio and
    // its crypto state.
    EXPECT_FALSE(Parse("m=video 0 RTP/AVP 99\na=inactive\n", call));
    EXPECT_TRUE(call.video.MediaValid);
    EXPECT_FALSE(call.audio.MediaValid || call.audio.RemoteCrypto.Enabled);
}

TEST(SdpReader, ReadsASession) {
    SipCall call;
    ASSERT_TRUE(
        Parse("m=collaboration 7000 RTP/AVP 123\na=rtpmap:123 DSKSH/14400\na=control:full\na=share:desktop\n", call));
    EXPECT_EQ(call.collab.CodecId, CodecId::DesktopShare);
    EXPECT_EQ(call.collab.Mode, ShareMode::FullControl);
    EXPECT_TRUE(call.collab.DesktopShare);
    // 120 has no rtpmap here, so nothing identifies the session's codec.
    EXPECT_FALSE(Parse("m=collaboration 7000 RTP/AVP 120\n", call));
}

TEST(PresenceDocument, TheFirstPersonOrClosedTupleDecides) {
    const auto tuple = [](const std::string& basic) {
        return "<tuple><status><basic>" + basic + "</basic></status></tuple>";
    };
    const auto person = [](const std::string& activity) {
        return "<dm:person><r:activities>" + activity + "</r:activities></dm:person>";
    };
    // The first deciding element in document order wins. An open tuple decides nothing and leaves
    // the choice to a later person. An activity gives its element name, except that an unprefixed
    // "other" gives its text.
    const std::pair<std::string, std::string> cases[] = {
        {tuple("open"), ""},
        {tuple("closed") + person("<r:away/>"), "Offline"},
        {person("<r:away/>") + tuple("closed"), "away"},
        {tuple("open") + person("<other>Busy</other>"), "Busy"},
        {person("<r:other>Busy</r:other>"), "other"},
        {"<unclosed>", ""},
    };
    for (const auto& [content, presence] : cases)
        EXPECT_EQ(ReadPresenceDocument(kDeclaration + "\n<presence\nentity='x'>" + content + "</presence>"), presence)
            << content;
    EXPECT_EQ(ReadPresenceDocument("<presence>" + tuple("closed") + "</presence>"), "");
}

TEST(WatcherLists, ReportsEachWatcherOnceAndSkipsOldPartialDocuments) {
    WatcherLists lists;
    // Bob appears twice and al has an unknown status and no event, so each call tests duplicates
    // and the "undefined" fallback together.
    const auto merge = [&](const std::string& attributes) {
        const std::string bob = "<watcher status='pending' event='subscribe'>sip:bob@x</watcher>";
        return lists.Merge(WatcherInfo::Parse(kDeclaration + "<watcherinfo " + attributes +
                                              "><watcher-list resource='sip:me@x'>" + bob + bob +
                                              "<watcher status='odd'>sip:al@x</watcher></watcher-list></watcherinfo>")
                               .value());
    };
    EXPECT_THAT(merge("version='3' state='partial'"),
                ElementsAre(Watcher{"al", "undefined", "undefined"}, Watcher{"bob", "subscribe", "pending"}));
    EXPECT_THAT(merge("version='3' state='partial'"), IsEmpty());
    // A full document is taken despite its lower version and restarts the count: partial version 1
    // is then newer than 0, though it is below the earlier 3.
    EXPECT_EQ(merge("version='0' state='full'").size(), 2);
    EXPECT_EQ(merge("version='1' state='partial'").size(), 2);
}

TEST(ServerNotices, MessageSummaryAndDtmf) {
    EXPECT_EQ(
        ReadMessageSummary(
            "messages-waiting: Yes\r\nMessage-Account: sip:a@x\r\nVoice-Message: 2/8 (1/3)\r\nFax-Message: 4\r\n"),
        (MessageSummary{true, "sip:a@x", 4, 0, 2, 8, 1, 3}));
    // A trailing line end is allowed, and -1 marks a digit that came without a duration.
    EXPECT_EQ(ReadDtmf("application/dtmf", "5\r\n"), (DtmfDigit{'5', -1}));
    EXPECT_FALSE(ReadDtmf("application/dtmf", "12"));
    // An invalid first Signal is not rescued by a valid one after it.
    EXPECT_FALSE(ReadDtmf("application/dtmf-relay", "Signal=10\nSignal=1"));
    EXPECT_FALSE(ReadDtmf("application/dtmf-relay", "Duration=160"));
}

TEST(P2PNotice, HasItsExactForm) {
    const P2PNoticeBody body{"Away", "1.1.1.1", "1", "2.2.2.2", "2", "3", "KEY", true};
    const std::string network =
        "<network><public_ip>1.1.1.1</public_ip><public_port>1</public_port><private_ip>2.2.2.2</private_ip>"
        "<private_port>2</private_port><nat>3</nat>";
    // The action selects the parts: Active carries presence and the desktop flag but no key, Buddy
    // carries the key and neither of those.
    EXPECT_EQ(body.Xml(PeerAction::Active), kDeclaration + "<p2p:Active><presence><v>Away</v></presence>" + network +
                                                "<desktop>true</desktop></network></p2p:Active>");
    EXPECT_EQ(body.Xml(PeerAction::Buddy),
              kDeclaration + "<p2p:Buddy>" + network + "<encr>KEY</encr></network></p2p:Buddy>");
    EXPECT_EQ(P2PHeader{PeerAction::Presence}.Line(), "P-P2P: action=Presence\r\n");
    EXPECT_EQ(P2PHeader::Parse("action=Active;via=public;reconfirm").Line(),
              "P-P2P: action=Active;via=public;reconfirm\r\n");
    EXPECT_FALSE(P2PNoticeBody::Parse("<p2p:Active>"));
}

TEST(HandoffDocument, HasItsExactFormAndCarriesAnyText) {
    HandoffDocument document{
        {{"c", "l", "r", "", "", "target", "route"}},
        {{.transactionId = "t", .remoteParty = "bob", .outgoing = true, .callId = "c", .mediaKey = "KEY"}}};
    document.calls[0].audio = {.MediaValid = true,
                               .Address = "2.2.2.2",
                               .Port = 2,
                               .CodecId = CodecId::Pcmu,
                               .LocalAddress = "1.1.1.1",
                               .LocalPort = 1};
    // Free text is Base64, so "|" and markup inside it can't break the fields: "bob" becomes Ym9i.
    // The route is written before the target, the reverse of the initializer.
    EXPECT_EQ(document.Text(),
              "<S><Ds><D>Yw==|bA==|cg==|cm91dGU=|dGFyZ2V0</D></Ds><Cs><C>t|1.1.1.1|1|2.2.2.2|2|2|T||0||0|0|F|0|0|"
              "||0||0|0|F|0||0||F|1|Ym9i|T|Yw==||F|KEY</C></Cs></S>");
    // Text() holds the media key in readable form, so logging needs a form without it.
    EXPECT_THAT(document.TextForLog(), testing::Not(testing::HasSubstr("KEY")));

    // These values contain the field separator, a line end, markup, a percent sequence that must
    // not turn into "A", and a byte that is not valid UTF-8.
    document.calls[0].conferenceAttributes = "u1:11|u2:22|\r\n";
    document.calls[0].collab.FileName = "100%41 <a&b> \xFF.txt";
    const SipCall restored = HandoffDocument::Parse(document.Text(), {}).value().calls.at(0);
    EXPECT_EQ(restored.conferenceAttributes, document.calls[0].conferenceAttributes);
    EXPECT_EQ(restored.collab.FileName, document.calls[0].collab.FileName);
    EXPECT_EQ(restored.mediaKey, "KEY");
    EXPECT_FALSE(HandoffDocument::Parse("<Ds><D></Ds>", {}));
}

}  // namespace
}  // namespace ilumerio::sip_stack
