/*
 * Checks what an SBC puts on the wire, using real UDP sockets on loopback addresses. World stands
 * a socket at each place a copy may go, and a second SBC plays bob and opens what arrives. Send
 * passes a message to the SBC under test, drains those sockets and returns a short text of places
 * and route tags for the tests to compare. The batch tests compare raw datagrams instead: they
 * send messages alone first, then the same ones in a batch, and expect the same bytes in the same
 * order.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <span>
#include <stdexcept>
#include <thread>

#include "network/transport/UdpSockTimer.h"
#include "platform/system/Files.h"
#include "platform/system/Folders.h"
#include "tests/support/Sockets.h"
#include "tests/support/TempFolder.h"
#include "xSBC/SBC.h"
#include "xUtil/Log.h"
#include "xUtil/text/Coding.h"
#include "xUtil/text/Text.h"

namespace ilumerio {
namespace {

// World gives this key to the SBC, and Describe opens relay headers with it, so the two must
// agree.
constexpr char kRelayKey[] = "0123456789abcdef";
constexpr char kInfo[] = "INFO sip:bob@x SIP/2.0";
constexpr char kInvite[] = "INVITE sip:bob@x SIP/2.0";
constexpr char kOk[] = "SIP/2.0 200 OK";

// Behind a NAT bob has two direct places, seen as "lan" and "wan". Without one both addresses are
// the same, so a single direct copy is expected, and it arrives at "wan".
const PeerNetwork kBehindNat{"127.0.0.5", 5000, "127.0.0.6", 6000};
const PeerNetwork kWithoutNat{"127.0.0.6", 6000, "127.0.0.6", 6000};

/// Between us and bob. A response answers his INFO.
std::string Message(const std::string& firstLine, const std::string& via) {
    // A response keeps the From and To of the request it answers. Bob sent that request, so he
    // stands in From here, while in our own requests he stands in To.
    const char* const parties = firstLine.starts_with("SIP") ? "From: <sip:bob@x>\r\nTo: <sip:me@x>\r\n"
                                                             : "From: <sip:me@x>\r\nTo: <sip:bob@x>\r\n";
    // A via of "##" is the place where the SBC writes the route of each copy; other text is left
    // as it is. CSeq says INFO whatever the first line is, and the batch tests rely on "CSeq: 1"
    // to number their messages.
    return firstLine + "\r\nVia: SIP/2.0/UDP x\r\n" + parties + "CSeq: 1 INFO\r\nP-P2P: via=" + via + "\r\n\r\n";
}

// Seals a message as a peer would. The cipher works on whole blocks, so the text is padded with
// spaces first, then encrypted in place, which is why it is taken by value.
Bytes Sealed(std::string text, const std::string& key) {
    text.resize(Blowfish::PaddedSize(text.size()), ' ');
    SbcCipher(key).Encrypt(text, BlowfishMode::Cbc);
    return ToBytes(text);
}

/// Our SBC, with a socket at every place that it might send to.
struct World {
    explicit World(const PeerNetwork& network, const char* route = "") {
        sbc.SetParams("mine", "me", true);
        sbc.AddPeer("bob", "his", network);
        // The source has to fit the route. On a direct route an unexpected source would be learnt
        // as bob's new address, and the network given by the test would no longer hold.
        const Endpoint source = RouteOf(route) == Route::Private
                                    ? Endpoint::From(network.privateAddress, network.privatePort)
                                    : publicSide.Address();
        sbc.UpdatePeer({.buddy = "bob", .source = source, .via = route}, false);
        // The same key that AddPeer was given for bob; with another he could not open what is sent
        // to him.
        bob.SetParams("his", "bob", true);
        socket.Bind("127.0.0.1", 5060);
    }

    /// "place:tag" for each datagram that the message becomes, with ">port" for the destination in a relay header.
    std::string Send(const std::string& message, bool noRelayProbe = false) {
        sbc.SendMessage(noRelayProbe, message, &socket);
        std::vector<std::string> arrivals;
        // The places are drained in a fixed order, so the result does not depend on the order in
        // which the copies were sent.
        for (const auto& [place, peer] :
             {std::pair{"lan", &privateSide}, {"wan", &publicSide}, {"relay", &relay}, {"tunnel", &tunnel}}) {
            // Marks the end of what the message caused. Datagrams from one socket to one place on
            // the loopback arrive in order, so whatever stands before "end" belongs to the
            // message, and an empty place is recognised without waiting for a timeout.
            socket.SendToAddress(peer->Address(), AsBytes("end"));
            for (std::string datagram; (datagram = peer->Next().value()) != "end";)
                arrivals.push_back(place + Describe(AsBytes(datagram)));
        }
        return Join(arrivals, " ");
    }

    std::string Describe(ByteView datagram) {
        std::string destination;
        // A direct copy does not decode as a header and goes straight to bob's cipher. A relayed
        // one loses its header first, since the sealed message starts behind it.
        if (const auto header = RelayHeader::Decode(datagram, SbcCipher(kRelayKey))) {
            EXPECT_EQ(header->relay, Endpoint::From("127.0.0.2", 4000));
            destination = ">" + std::to_string(header->destination.port);
            datagram = datagram.subspan(RelayHeader::kSize);
        }
        const std::string message = bob.DecodeMessage(datagram, {}).value();
        // The padding added for the cipher must be gone again, so the text has to end with its
        // empty line.
        EXPECT_TRUE(message.ends_with("\r\n\r\n"));
        return destination + ":" + TextBetween(message, "via=", "\r\n");
    }

    test::UdpPeer privateSide{Endpoint::From("127.0.0.5", 5000)};
    test::UdpPeer publicSide{Endpoint::From("127.0.0.6", 6000)};
    test::UdpPeer relay{Endpoint::From("127.0.0.3", 4000)};
    test::UdpPeer tunnel;
    UdpSockTimer socket;
    // The first address is the one named in relay headers and the one keep-alives go to; the
    // second is where relayed datagrams are sent.
    SBC sbc{{"127.0.0.2", "127.0.0.3", {}, kRelayKey}};
    SBC bob{{}};
};

// An INFO with "##" is a probe: it goes by every route even when the relay is known to work, and
// leaves bob Probed. An INVITE takes the known route, or all of them when there is none, and
// leaves his state alone. A response that names a route goes by that one, so "public" arrives at
// "wan" although the private route is known.
TEST(SbcDatagrams, EachMessageTakesItsRoutes) {
    const struct {
        const PeerNetwork& network;
        const char* known;
        std::string message;
        const char* arrivals;
        PeerState state;
    } cases[] = {
        {kBehindNat, "", Message(kInfo, "##"), "lan:private wan:public relay>6000:relay", PeerState::Probed},
        {kBehindNat, "relay", Message(kInfo, "##"), "lan:private wan:public relay>6000:relay", PeerState::Probed},
        {kWithoutNat, "", Message(kInfo, "##"), "wan:public relay>6000:relay", PeerState::Probed},
        {kBehindNat, "public", Message(kInfo, "none"), "wan:none", PeerState::Listed},
        {kBehindNat, "private", Message(kOk, "public"), "wan:public", PeerState::Probed},
        {kBehindNat, "", Message(kOk, "relay"), "relay>6000:relay", PeerState::Probed},
        {kWithoutNat, "", Message(kOk, "private"), "wan:private", PeerState::Probed},
        {kBehindNat, "", Message(kInvite, "##"), "lan:private wan:public relay>6000:relay", PeerState::Listed},
        {kWithoutNat, "", Message(kInvite, "##"), "wan:private relay>6000:relay", PeerState::Listed},
        {kBehindNat, "private", Message(kInvite, "##"), "lan:private", PeerState::Listed},
        {kWithoutNat, "private", Message(kInvite, "##"), "wan:private", PeerState::Listed},
        {kBehindNat, "relay", Message(kOk, "none"), "relay>6000:none", PeerState::Listed},
        // Without a place for the tag, every copy is the same datagram.
        {kBehindNat, "", Message(kInfo, "none"), "lan:none wan:none relay>6000:none", PeerState::Probed},
        {kBehindNat, "", Message(kInvite, "none"), "lan:none wan:none relay>6000:none", PeerState::Listed},
    };
    for (const auto& [network, known, message, arrivals, state] : cases) {
        SCOPED_TRACE(known + ("\n" + message));
        // Built anew for each row, because sending can change bob's state and would colour the
        // next row.
        World world(network, known);
        EXPECT_EQ(world.Send(message), arrivals);
        EXPECT_EQ(world.sbc.FindPeer("bob")->state, state);
    }
}

TEST(SbcDatagrams, ThePeerIsReadFromTheHeaderLinesOfItsPartiesOnly) {
    // Carol has no record: a message read as hers would come back rejected instead of going to bob.
    const std::string ok = "wan:public";
    const struct {
        const char* headers;
        std::string arrivals;
    } cases[] = {
        {"Refer-To: <sip:carol@x>\r\nTo: <sip:bob@x>\r\nFrom: <sip:me@x>\r\n", ok},
        {"Reply-To: <sip:carol@x>\r\nFrom: <sip:me@x>\r\nTo: <sip:bob@x>\r\n", ok},
        {"Via: SIP/2.0/UDP x;n=\"To: <sip:carol@x>\"\r\nTo: <sip:bob@x>\r\n", ok},
        {"Subject: To: <sip:carol@x>\r\nTo: <sip:bob@x>\r\n", ok},
        {"To: <sip:me@x>\r\nReferred-By: <sip:carol@x>\r\nFrom: <sip:bob@x>\r\n", ok},
        {"t: <sip:bob@x>\r\nf: <sip:me@x>\r\n", ok},
        {"tO \t: <sip:me@x>\r\nFROM: <sip:bob@x>\r\n", ok},
        {"F: <sip:me@x>\r\nTo: <sip:bob@x>\r\n", ok},
        // A value folded over lines (RFC 3261 7.3.1) names the party on any of them.
        {"To: \"Bob\"\r\n <sip:bob@x>\r\nFrom: <sip:me@x>\r\n", ok},
        {"To:\r\n\t<sip:me@x>;tag=1\r\nFrom: \"Bob\"\r\n  \r\n <sip:bob@x>\r\n", ok},
        {"t: <sip:me@x>\r\n ;tag=1\r\nf: Bob\r\n <sip:bob@x>\r\n", ok},
        // A line that goes on with the one before, and the body, name no one.
        {"Subject: x\r\n To: <sip:carol@x>\r\nTo: <sip:bob@x>\r\n", ok},
        {"From: <sip:me@x>\r\n\r\nTo: <sip:bob@x>\r\n", ""},
        {"To: <sip:bob@x>\r\n\r\nTo: <sip:carol@x>\r\n", ok},
    };
    for (const auto& [headers, arrivals] : cases) {
        // The P-P2P line closes the headers. In the rows that bring an empty line of their own it
        // falls into the body, where Describe still finds its "via=".
        const std::string message =
            std::string("REFER sip:bob@x SIP/2.0\r\nVia: SIP/2.0/UDP x\r\n") + headers + "P-P2P: via=public\r\n\r\n";
        SCOPED_TRACE(message);
        World world(kWithoutNat, "public");
        EXPECT_EQ(world.Send(message), arrivals);
    }
}

TEST(SbcDatagrams, CiphersMadeAheadSealUnderThePeersLatestKey) {
    for (const bool newKey : {false, true}) {
        SCOPED_TRACE(newKey);
        World world(kBehindNat, "public");
        // One name has no record and one is our own; neither may disturb the cipher made for bob.
        world.sbc.MakeCiphers(std::vector<std::string>{"nobody", "bob", "me"});
        if (newKey) {
            // Learnt while the cipher of the old one is being made.
            world.bob.SetParams("new", "bob", true);
            world.sbc.UpdatePeer(
                {.buddy = "bob", .key = world.bob.Encryption(), .source = world.publicSide.Address(), .via = "public"},
                false);
        }
        // Describe fails if bob cannot open the datagram, so the arrival alone proves the key. The
        // second send checks that a later message does not fall back to the old cipher.
        EXPECT_EQ(world.Send(Message(kInfo, "none")), "wan:none");
        EXPECT_EQ(world.Send(Message(kInfo, "none")), "wan:none");
    }
}

TEST(SbcDatagrams, TheSizeLimitHoldsWithTheLongestRouteTagInPlace) {
    World world(kBehindNat, "public");
    const std::string message = Message(kInvite, "##");
    // Inserts a line of filler before the final empty line, so that the result has exactly the
    // given size: the filler is two characters short to leave room for its own line break. The
    // size must exceed the message by at least two, or the subtraction would wrap around.
    const auto sized = [&](size_t size) {
        std::string padded = message;
        padded.insert(padded.size() - 2, std::string(size - message.size() - 2, 'x') + "\r\n");
        return padded;
    };
    // "##" becomes "private" at most: five more.
    EXPECT_EQ(world.Send(sized(SBC::kMaxMessage - 5)), "wan:public");
    // With "public" in place of "##" this message would just fit, as that adds four. It is refused
    // because the limit reckons with "private", which would bring it to one above the maximum.
    EXPECT_EQ(world.Send(sized(SBC::kMaxMessage - 4)), "");
}

TEST(SbcDatagrams, TheRelayCanBeLeftOutOrReplacedByTheTunnel) {
    World world(kBehindNat);
    EXPECT_EQ(world.Send(Message(kInfo, "##"), true), "lan:private wan:public");
    world.sbc.SetRelay("127.0.0.1", world.tunnel.Address().port);
    // With the tunnel in place the public copy itself goes through it, behind a header for port
    // 6000, and no separate copy is tagged "relay".
    EXPECT_EQ(world.Send(Message(kInfo, "##")), "lan:private tunnel>6000:public");

    // Bound to the relay's own address, where keep-alives go as plain text. They go there even
    // while the tunnel carries the relayed copies.
    test::UdpPeer reflector(Endpoint::From("127.0.0.2", 4000));
    EXPECT_EQ(world.Send("\r\n"), "");
    EXPECT_EQ(reflector.Next(), "\r\n");
}

TEST(SbcDatagrams, ANewKeyIsUsedAtOnce) {
    World world(kBehindNat, "public");
    EXPECT_EQ(world.Send(Message(kInvite, "##")), "wan:public");
    world.bob.SetParams("new", "bob", true);
    // Changes the key alone. The route and the address learnt before must survive, so the next
    // message still arrives by the public route.
    world.sbc.UpdatePeer({.buddy = "bob", .key = world.bob.Encryption()}, false);
    EXPECT_EQ(world.Send(Message(kInvite, "##")), "wan:public");
}

TEST(SbcDatagrams, WhatCannotBeDeliveredComesBackRejected) {
    World world(kBehindNat);
    test::UdpPeer self({kAnyAddress, 0});
    // Shares the port of self, so a rejection that the SBC sends to its own socket can be read
    // there.
    UdpSockTimer socket(nullptr, self.GetSocket().Duplicate());
    world.sbc.SetRejectionBuilder([](const std::string& message) { return "SIP/2.0/UDP 410 " + message.substr(0, 4); });
    const auto comesBack = [&](const std::string& message) {
        world.sbc.SendMessage(false, message, &socket);
        return world.sbc.DecodeMessage(AsBytes(self.Next().value()), self.LastSender());
    };

    EXPECT_EQ(comesBack(Message(kInvite, "##") + std::string(SBC::kMaxMessage, 'x')), "SIP/2.0/UDP 410 INVI");
    world.sbc.ResetPeer("bob");
    EXPECT_EQ(comesBack(Message(kInfo, "##")), "SIP/2.0/UDP 410 INFO");
    world.sbc.RemovePeer("bob");
    // A response to an unknown peer is dropped without a rejection. The next datagram read is the
    // one for the INVITE, which shows that nothing came before it.
    world.sbc.SendMessage(false, Message(kOk, "public"), &socket);
    EXPECT_EQ(comesBack(Message(kInvite, "##")), "SIP/2.0/UDP 410 INVI");
    EXPECT_EQ(world.Send("\r\n"), "");
}

// Messages held in a batch leave as each would alone, in their order, however many there are and whichever of them
// cannot be delivered.
TEST(SbcDatagrams, ABatchSendsWhatEachMessageAloneWouldInItsOrder) {
    World world(kBehindNat, "public");
    // The buddies have different keys but one address, so their datagrams meet at a single socket,
    // where their order can be seen.
    for (const char* const buddy : {"carol", "dave", "erin"}) {
        world.sbc.AddPeer(buddy, std::string("key of ") + buddy, kBehindNat);
        world.sbc.UpdatePeer({.buddy = buddy, .source = world.publicSide.Address(), .via = "public"}, false);
    }
    test::UdpPeer self({kAnyAddress, 0});
    UdpSockTimer socket(nullptr, self.GetSocket().Duplicate());
    // The four characters after "INVITE sip:" name the peer: position 11 of "INVITE sip:nobody@x"
    // gives "nobo".
    world.sbc.SetRejectionBuilder(
        [](const std::string& message) { return "SIP/2.0/UDP 410 " + message.substr(11, 4); });
    std::vector<std::string> messages;
    for (const char* const buddy : {"bob", "carol", "nobody", "dave", "erin", "bob", "carol"}) {
        std::string message = Message(kInvite, "##");
        ReplaceAll(message, "bob", buddy);
        messages.push_back(message);
    }
    const auto arrivals = [&](size_t count) {
        std::vector<std::string> datagrams;
        while (datagrams.size() < count)
            datagrams.push_back(world.publicSide.Next().value());
        return datagrams;
    };

    for (const std::string& message : messages)
        world.sbc.SendMessage(false, message, &socket);
    // One fewer than was sent, since the message to nobody comes back as a rejection.
    const std::vector<std::string> alone = arrivals(messages.size() - 1);
    EXPECT_EQ(world.sbc.DecodeMessage(AsBytes(self.Next().value()), {}), "SIP/2.0/UDP 410 nobo");
    for (const size_t count : {messages.size(), size_t{3}, size_t{4}}) {
        SCOPED_TRACE(count);
        {
            const SBC::Batch batch(world.sbc);
            for (const std::string& message : std::span(messages).first(count))
                world.sbc.SendMessage(false, message, &socket);
        }
        // The message to nobody is the third, so a count above two delivers one fewer: 3 gives 2,
        // 4 gives 3 and 7 gives 6.
        const size_t delivered = count > 2 ? count - 1 : count;
        EXPECT_EQ(arrivals(delivered), std::vector(alone.begin(), alone.begin() + static_cast<ptrdiff_t>(delivered)));
        EXPECT_EQ(world.sbc.DecodeMessage(AsBytes(self.Next().value()), {}), "SIP/2.0/UDP 410 nobo");
    }
    {
        // What an outer batch holds goes before what an inner one sends.
        const SBC::Batch outer(world.sbc);
        world.sbc.SendMessage(false, messages[0], &socket);
        world.sbc.SendMessage(false, messages[1], &socket);
        // The inner batch ends first, so without special care its message would overtake the two
        // held by the outer one.
        const SBC::Batch inner(world.sbc);
        // This is the third delivered message, because the one to nobody at index 2 left no entry
        // in alone.
        world.sbc.SendMessage(false, messages[3], &socket);
    }
    EXPECT_EQ(arrivals(3), std::vector(alone.begin(), alone.begin() + 3));
    // What a lone message's sender would have had thrown at it does not escape the batch's end.
    world.sbc.SetRejectionBuilder([](const std::string&) -> std::string { throw std::runtime_error("no answer"); });
    {
        const SBC::Batch batch(world.sbc);
        world.sbc.SendMessage(false, messages[0], &socket);
        // Nobody has no record, so this calls the builder that throws. Bob's message before it
        // must still arrive.
        world.sbc.SendMessage(false, messages[2], &socket);
    }
    EXPECT_EQ(arrivals(1), std::vector(alone.begin(), alone.begin() + 1));
    EXPECT_FALSE(world.publicSide.Next(std::chrono::milliseconds(20)));
}

// Each message goes by all three routes, the relayed copies behind headers that name different ports, and the messages
// take two sockets by turns, within a few sent together and across them: at every place a batch leaves the datagrams
// that lone sends leave there, byte for byte, from the same socket and in the same order.
TEST(SbcDatagrams, ABatchOfRelayedCopiesFromTwoSocketsLeavesAsLoneSendsWould) {
    World world(kBehindNat);
    // Carol shares bob's private address but has a public port of her own, so the headers of the
    // relayed copies name 6000 or 6001.
    test::UdpPeer otherPublicSide(Endpoint::From("127.0.0.6", 6001));
    world.sbc.AddPeer("carol", "key of carol", {"127.0.0.5", 5000, "127.0.0.6", 6001});
    UdpSockTimer other(nullptr, UdpSocket::Bind({kLoopbackAddress, 0}));
    const struct {
        const char* buddy;
        UdpSockTimer* socket;
    } sends[] = {{"bob", &world.socket},   {"carol", &world.socket}, {"bob", &other},
                 {"carol", &world.socket}, {"carol", &other},        {"bob", &other}};
    std::vector<std::pair<std::string, UdpSockTimer*>> messages;
    for (const auto& [buddy, socket] : sends) {
        std::string message = Message(kInvite, "##");
        ReplaceAll(message, "bob", buddy);
        // Numbers the messages, so that two to the same buddy differ in their bytes and a swap
        // would show.
        ReplaceFirst(message, "CSeq: 1", "CSeq: " + std::to_string(messages.size()));
        messages.emplace_back(message, socket);
    }
    const auto arrivals = [&] {
        std::vector<std::string> datagrams;
        for (const auto& [place, peer] : {std::pair{"lan", &world.privateSide},
                                          {"wan", &world.publicSide},
                                          {"wan2", &otherPublicSide},
                                          {"relay", &world.relay}}) {
            world.socket.SendToAddress(peer->Address(), AsBytes("end"));
            // The sender's port is recorded with the bytes, as the wrong socket could deliver the
            // right datagram.
            for (std::string datagram; (datagram = peer->Next().value()) != "end";)
                datagrams.push_back(place + std::to_string(peer->LastSender().port) + " " + datagram);
        }
        return datagrams;
    };

    for (const auto& [message, socket] : messages)
        world.sbc.SendMessage(false, message, socket);
    const std::vector<std::string> alone = arrivals();
    ASSERT_EQ(alone.size(), messages.size() * 3);
    {
        const SBC::Batch batch(world.sbc);
        for (const auto& [message, socket] : messages)
            world.sbc.SendMessage(false, message, socket);
    }
    EXPECT_EQ(arrivals(), alone);
}

// With the log on, the socket's line for each datagram follows the SBC's for that copy, as when each message left
// alone.
TEST(SbcDatagrams, ABatchLogsEachDatagramAsItLeaves) {
    // Has to come before OpenLog, because the log is written to the user folder.
    const test::TempHome home;
    World world(kBehindNat);
    ASSERT_TRUE(OpenLog(kApplicationName, kRelayKey));
    SetLogModuleMask(static_cast<uint32_t>(LogModule::MessageDump) | static_cast<uint32_t>(LogModule::Udp));
    {
        const SBC::Batch batch(world.sbc);
        for (int i = 0; i < 2; ++i)
            world.sbc.SendMessage(false, Message(kInvite, "##"), &world.socket);
    }
    // Closed before the file is read, so that the records are complete.
    CloseLog();

    std::vector<std::string> lines;
    for (const std::string& line : Split(ReadFile(GetUserFolder() + "iLumerio.log").value(), '\n')) {
        std::string record = Base64Decode(line);
        if (record.empty()) continue;
        // Reverses the log's own format: a line is Base64 over a record encrypted with the key
        // given to OpenLog.
        SbcCipher(kRelayKey).Decrypt(record, BlowfishMode::Cbc);
        if (Contains(record, "SBC Sending To: ")) lines.push_back("copy to " + TextBetween(record, "To: [", "]"));
        if (Contains(record, "Sending packet")) lines.push_back("sent to " + TextBetween(record, " to ", ".\n"));
    }
    // The third copy is logged under two addresses: the SBC names bob's public one, for which it
    // is meant, and the socket names the relay link, to which it goes.
    const std::string route =
        "copy to 127.0.0.5:5000 sent to 127.0.0.5:5000 copy to 127.0.0.6:6000 "
        "sent to 127.0.0.6:6000 copy to 127.0.0.6:6000 sent to 127.0.0.3:4000";
    EXPECT_EQ(Join(lines, " "), route + " " + route);
}

TEST(SbcDatagrams, AKeepAliveInABatchLeavesAfterAllThatIsHeld) {
    World world(kBehindNat, "public");
    test::UdpPeer reflector(Endpoint::From("127.0.0.2", 4000));
    // Stays open to the end of the test, so the arrivals read below were sent because of the
    // keep-alive and not by the batch ending.
    const SBC::Batch batch(world.sbc);
    // More than a few, so that some have left and the last are still held.
    constexpr size_t kHeld = 6;
    for (size_t i = 0; i < kHeld; ++i)
        world.sbc.SendMessage(false, Message(kInvite, "none"), &world.socket);
    world.sbc.SendMessage(false, "\r\n", &world.socket);
    // Does not wait: the held messages must have left before the keep-alive did.
    for (size_t i = 0; i < kHeld; ++i)
        EXPECT_TRUE(world.publicSide.Next(std::chrono::milliseconds(0))) << i;
    EXPECT_EQ(reflector.Next(), "\r\n");
}

// A peer forgotten and added again by another thread while a batch goes neither takes the cipher from under a message
// planned before, nor holds up the others, which keep their order.
TEST(SbcDatagrams, ABatchGoesOnInOrderWhileThePeersChange) {
    World world(kBehindNat, "public");
    const auto addCarol = [&] {
        world.sbc.AddPeer("carol", "key of carol", kBehindNat);
        world.sbc.UpdatePeer({.buddy = "carol", .source = world.publicSide.Address(), .via = "public"}, false);
    };
    addCarol();
    constexpr int kEach = 50;  // Their datagrams all fit in the receiving buffer.
    std::atomic<bool> sent = false;
    std::thread changes([&] {
        while (!sent) {
            world.sbc.RemovePeer("carol");
            addCarol();
        }
    });
    {
        const SBC::Batch batch(world.sbc);
        for (int i = 0; i < kEach; ++i) {
            for (const char* const buddy : {"bob", "carol"}) {
                std::string message = Message(kInvite, "none");
                ReplaceAll(message, "bob", buddy);
                // Numbers bob's and carol's messages alike, so that bob's can be checked for gaps
                // and repeats.
                ReplaceFirst(message, "CSeq: 1", "CSeq: " + std::to_string(i));
                world.sbc.SendMessage(false, message, &world.socket);
            }
        }
    }
    // Set after the batch has ended, so that carol is still being removed and added while the held
    // messages leave. The thread uses world and must be joined before world is read on and
    // destroyed.
    sent = true;
    changes.join();
    // Bob's arrive, each once and in order; carol's, under another key, only as far as she was known.
    world.socket.SendToAddress(world.publicSide.Address(), AsBytes("end"));
    int next = 0;
    for (std::string datagram; (datagram = world.publicSide.Next().value()) != "end";) {
        // Carol's datagrams reach the same socket but do not open under bob's key, so they are
        // passed over without counting.
        if (const auto message = world.bob.DecodeMessage(AsBytes(datagram), {})) {
            EXPECT_EQ(TextBetween(*message, "CSeq: ", " INFO"), std::to_string(next++));
        }
    }
    EXPECT_EQ(next, kEach);
}

TEST(SbcDatagrams, OnlySipUnderOurKeyIsAccepted) {
    World world(kBehindNat);
    const std::string key = world.sbc.Encryption();
    const std::string message = Message(kOk, "public");
    // The text ends at the zero character; what follows it, and the padding, are cut off.
    EXPECT_EQ(world.sbc.DecodeMessage(Sealed(message + '\0' + "rest", key), {}), message);
    // In turn: a wrong key, a right key over text that is not SIP, a length that is not a whole
    // number of cipher blocks, and nothing.
    for (const Bytes& datagram : {Sealed(message, "another key"), Sealed("not SIP", key), Bytes(13), Bytes()})
        EXPECT_FALSE(world.sbc.DecodeMessage(datagram, {}));
    EXPECT_FALSE(SBC({}).DecodeMessage(Sealed(message, ""), {}));
}

TEST(SbcDatagrams, APeerThatMovesIsFollowedOnDirectRoutesOnly) {
    const struct {
        const char *known, *via, *source;
        PeerNetwork learned;
    } cases[] = {
        {"private", "private", "10.0.0.9", {"10.0.0.9", 9, "127.0.0.6", 6000}},
        {"private", "public", "10.0.0.9", {"127.0.0.5", 5000, "10.0.0.9", 9}},
        {"public", "public", "10.0.0.9", {"127.0.0.5", 5000, "10.0.0.9", 9}},
        // The tag is found wherever it stands in the line, after other "via=" text.
        {"public", "none;via=public", "10.0.0.9", {"127.0.0.5", 5000, "10.0.0.9", 9}},
        {"public", "private", "10.0.0.9", kBehindNat},
        {"public", "public", "127.0.0.2", kBehindNat},
        {"public", "public", "127.0.0.3", kBehindNat},
        {"relay", "public", "10.0.0.9", kBehindNat},
    };
    for (const auto& [known, via, source, learned] : cases) {
        World world(kBehindNat, known);
        world.sbc.DecodeMessage(Sealed(Message(kOk, via), world.sbc.Encryption()), Endpoint::From(source, 9));
        EXPECT_EQ(world.sbc.FindPeer("bob")->network, learned) << known << ' ' << via << ' ' << source;
    }
}

}  // namespace
}  // namespace ilumerio
