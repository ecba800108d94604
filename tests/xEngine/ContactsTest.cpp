#include <gmock/gmock.h>

#include "xEngine/contacts/BuddyList.h"
#include "xEngine/contacts/OwnPresence.h"
#include "xEngine/signin/PeerValues.h"

namespace ilumerio {
namespace {

using enum BuddyState;
using State = std::optional<BuddyState>;
using testing::ElementsAre;
constexpr State kStranger;

TEST(BuddyList, EachStateMeetsEachEvent) {
    struct Case {
        State before, request, accept, presence, lost, set, removed;
    };
    constexpr State kGone = RemovedWhileBlocked;
    const Case cases[] = {
        {kStranger, Authorize, kStranger, kStranger, kStranger, Pending, kStranger},
        {Unset, Active, Unset, Unset, Unset, Pending, kStranger},
        {Active, Active, Active, Active, Unset, Pending, kStranger},
        {Pending, Active, Active, Pending, Unset, Pending, kStranger},
        {Authorize, Authorize, Authorize, Authorize, Authorize, Pending, kStranger},
        {Blocked, Blocked, Blocked, Blocked, Blocked, Pending, kGone},
        {IAmBlocked, IAmBlocked, IAmBlocked, Active, Unset, IAmBlocked, kGone},
        {kGone, Active, kGone, kGone, Unset, Pending, kStranger},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before ? static_cast<int>(*c.before) : -1);
        const auto after = [&](auto event) {
            BuddyList list;
            if (c.before) list.Set({"bob", *c.before});
            event(list);
            return list.StateOf("bob");
        };
        EXPECT_EQ(after([](BuddyList& list) { list.OnRequest("bob"); }), c.request);
        EXPECT_EQ(after([&](BuddyList& list) { EXPECT_EQ(list.OnAccepted("bob"), c.accept == Active); }), c.accept);
        EXPECT_EQ(after([&](BuddyList& list) { EXPECT_EQ(list.OnPresence("bob").show, c.presence == Active); }),
                  c.presence);
        EXPECT_EQ(after([](BuddyList& list) { list.OnPresenceLost("bob"); }), c.lost);
        EXPECT_EQ(after([](BuddyList& list) { list.Set(Buddy::Parse("bob:pending")); }), c.set);
        EXPECT_EQ(after([](BuddyList& list) { list.Remove("bob"); }), c.removed);
    }
}

TEST(BuddyList, OnlyTheFirstPresenceOfAListedBuddyIsMarkedAsSuch) {
    BuddyList list;
    list.Set({"old", Active});
    list.Set({"new", Pending});
    list.OnAccepted("new");
    EXPECT_FALSE(list.OnPresence("old").seenBefore);
    EXPECT_TRUE(list.OnPresence("old").seenBefore);
    EXPECT_TRUE(list.OnPresence("new").seenBefore);
}

TEST(BuddyList, ReconcilingTakesBlocksAndReturnsAndNamesTheFirstUnlisted) {
    BuddyList list;
    for (const char* entry : {"a:Active", "b:IAmBlocked", "c", "d:Blocked", "e:Authorize", "f:Active"})
        list.Set(Buddy::Parse(entry));

    const auto differences =
        list.Reconcile({{"a", IAmBlocked}, {"b", Active}, {"c", Active}, {"d", Active}, {"x", Active}});
    std::vector<std::pair<std::string, bool>> changes;
    for (const auto& change : differences.changes)
        changes.emplace_back(change.buddy.sipId, change.showOnline);
    EXPECT_THAT(changes, ElementsAre(std::pair("a", false), std::pair("b", true), std::pair("c", false)));
    EXPECT_EQ(list.StateOf("a"), IAmBlocked);
    EXPECT_EQ(list.StateOf("d"), Blocked);
    EXPECT_EQ(list.StateOf("x"), kStranger);
    EXPECT_EQ(differences.firstUnlisted.value().sipId, "e");
}

TEST(ContactList, EachGroupEndsAtItsFirstGap) {
    const auto contacts = ReadContactList({{"CT0_SIPID", "a"},
                                           {"CT0_STATUS", "blocked"},
                                           {"CT0_NATPORT", "15000"},
                                           {"CT2_SIPID", "skipped"},
                                           {"CT01_SIPID", "not the second"},
                                           {"CT1X_SIPID", "nor this"},
                                           {"IR0_SIPID", "b"},
                                           {"RR0_SIPID", "c"},
                                           {"RR0_STATUS", "Active"}});
    ASSERT_EQ(contacts.size(), 3u);
    EXPECT_EQ(contacts[0].peer.network, (PeerNetwork{.publicPort = 15000}));
    EXPECT_EQ(contacts[0].state, Blocked);
    EXPECT_EQ(contacts[1].state, Pending);
    EXPECT_EQ(contacts[2].state, Authorize);
}

TEST(ContactList, EachContactTakesOnlyItsOwnValues) {
    // "CT1_" begins no name of "CT10_" or "CT11_", which sort between its own.
    NameValues data;
    for (int i = 0; i < 12; ++i) {
        const std::string prefix = "CT" + std::to_string(i) + "_", own = std::to_string(i);
        for (const char* name : {"SIPID", "AID", "IP", "NATIP", "STATUS", "MACADDRESS"})
            data[prefix + name] = name + own;
        for (const char* name : {"PORT", "NATPORT", "NATTYPE"})
            data[prefix + name] = std::to_string(i * 10 + std::string_view(name).size());
    }
    const auto contacts = ReadContactList(data);
    ASSERT_EQ(contacts.size(), 12u);
    for (int i = 0; i < 12; ++i) {
        const std::string own = std::to_string(i);
        const PeerValues& peer = contacts[i].peer;
        EXPECT_EQ(peer.sipId, "SIPID" + own);
        EXPECT_EQ(peer.aid, "AID" + own);
        EXPECT_EQ(peer.network, (PeerNetwork{"IP" + own, i * 10 + 4, "NATIP" + own, i * 10 + 7, i * 10 + 7}));
    }
    EXPECT_EQ(PeerValues::Read({{"SIPID", "a"}, {"AID", "1"}, {"PORT", "5"}, {"XPORT", "6"}}).network.privatePort, 5);
    // A value that the contact lacks reads as empty, even where the next contact's stands in its place.
    const PeerValues sparse = PeerValues::Read({{"CT0_SIPID", "a"}, {"CT1_IP", "b"}, {"CT1_NATTYPE", "2"}}, "CT0_");
    EXPECT_EQ(sparse.network, (PeerNetwork{"", 0, "", 0, 0}));
}

TEST(OwnPresence, CallsShowBusyUntilTheLastEndsUnlessTheUserHasHidden) {
    std::vector<std::string> published;
    OwnPresence presence(
        [&](const std::string& text, bool byCall) { published.push_back(text + (byCall ? "!" : "")); });
    presence.Choose("Away");
    for (const auto operation : {BusyOperation::Take, BusyOperation::Take, BusyOperation::Release})
        presence.SetBusy(operation);
    EXPECT_THAT(published, ElementsAre("Away", "Busy!"));

    presence.SetBusy(BusyOperation::Release);
    presence.SetBusy(BusyOperation::Release);
    presence.AppearOffline();
    presence.Reappear("Online");
    EXPECT_FALSE(presence.SetBusy(BusyOperation::Take));
    EXPECT_THAT(published, ElementsAre("Away", "Busy!", "Away!", "Offline", "Online"));
}

}  // namespace
}  // namespace ilumerio
