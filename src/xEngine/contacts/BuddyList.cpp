#include "xEngine/contacts/BuddyList.h"

#include <algorithm>
#include <utility>

#include "xUtil/text/Text.h"

namespace ilumerio {
namespace {

using enum BuddyState;

constexpr std::pair<std::string_view, BuddyState> kStateNames[] = {
    {"ACTIVE", Active},   {"PENDING", Pending},       {"AUTHORIZE", Authorize},
    {"BLOCKED", Blocked}, {"IAMBLOCKED", IAmBlocked},
};

/// The changes that the web service's list may make; the others come from the user or the peer.
bool IsTakenFromList(BuddyState from, BuddyState to) {
    return (from == IAmBlocked && (to == Active || to == Unset)) || (from == Active && to == IAmBlocked) ||
           (from == Unset && to == Active);
}

}  // namespace

BuddyState BuddyStateOf(std::string_view name) {
    for (const auto& [known, state] : kStateNames) {
        if (EqualsIgnoreCase(name, known)) return state;
    }
    return Unset;
}

Buddy Buddy::Parse(std::string_view entry) {
    const auto [sipId, state] = SplitAtFirst(entry, ":");
    return {sipId, BuddyStateOf(state)};
}

std::optional<BuddyState> BuddyList::StateOf(const std::string& sipId) const {
    const std::lock_guard lock(m_Mutex);
    const auto found = m_States.find(sipId);
    return found == m_States.end() ? std::nullopt : std::optional(found->second);
}

std::vector<Buddy> BuddyList::All() const {
    const std::lock_guard lock(m_Mutex);
    std::vector<Buddy> buddies;
    for (const auto& [sipId, state] : m_States)
        buddies.push_back({sipId, state});
    return buddies;
}

void BuddyList::NoteFirstState(const Buddy& buddy) {
    // Without a node made and dropped for a contact that has its flag: a check of the list meets each contact.
    if (buddy.state != Unset) m_PresenceSeen.try_emplace(buddy.sipId, buddy.state != Active);
}

bool BuddyList::Set(const Buddy& buddy) {
    const std::lock_guard lock(m_Mutex);
    NoteFirstState(buddy);
    BuddyState& state = m_States[buddy.sipId];
    if (state == IAmBlocked) return false;
    state = buddy.state;
    return true;
}

bool BuddyList::Change(const std::string& sipId, BuddyState state) {
    const std::lock_guard lock(m_Mutex);
    const auto found = m_States.find(sipId);
    if (found == m_States.end()) return false;
    found->second = state;
    return true;
}

std::optional<BuddyState> BuddyList::Erase(const std::string& sipId) {
    const std::lock_guard lock(m_Mutex);
    const auto entry = m_States.extract(sipId);
    return entry ? std::optional(entry.mapped()) : std::nullopt;
}

std::optional<BuddyState> BuddyList::Remove(const std::string& sipId) {
    const std::lock_guard lock(m_Mutex);
    m_PresenceSeen.erase(sipId);
    const auto entry = m_States.extract(sipId);
    if (!entry) return std::nullopt;
    if (entry.mapped() == Blocked || entry.mapped() == IAmBlocked) m_States.emplace(sipId, RemovedWhileBlocked);
    return entry.mapped();
}

std::optional<BuddyState> BuddyList::OnRequest(const std::string& sipId) {
    const std::lock_guard lock(m_Mutex);
    const auto [entry, isNew] = m_States.emplace(sipId, Authorize);
    if (isNew) return std::nullopt;
    const BuddyState before = entry->second;
    if (before != Authorize && before != Blocked && before != IAmBlocked) entry->second = Active;
    return before;
}

bool BuddyList::OnAccepted(const std::string& sipId) {
    const std::lock_guard lock(m_Mutex);
    const auto found = m_States.find(sipId);
    if (found == m_States.end() || (found->second != Pending && found->second != Active)) return false;
    found->second = Active;
    return true;
}

BuddyList::PresenceVerdict BuddyList::OnPresence(const std::string& sipId) {
    const std::lock_guard lock(m_Mutex);
    PresenceVerdict verdict;
    if (const auto seen = m_PresenceSeen.find(sipId); seen != m_PresenceSeen.end()) {
        verdict.seenBefore = std::exchange(seen->second, true);
    }
    const auto found = m_States.find(sipId);
    if (found == m_States.end()) return verdict;
    verdict.unblockedUs = found->second == IAmBlocked;
    if (verdict.unblockedUs) found->second = Active;
    verdict.show = found->second == Active;
    return verdict;
}

bool BuddyList::OnPresenceLost(const std::string& sipId) {
    const std::lock_guard lock(m_Mutex);
    const auto found = m_States.find(sipId);
    if (found == m_States.end()) return false;
    // From `Unset` the peer's next request would make it active, which is for the user to decide.
    if (found->second != Blocked && found->second != Authorize) found->second = Unset;
    return true;
}

BuddyList::Differences BuddyList::Reconcile(const std::vector<Buddy>& listed) {
    const std::lock_guard lock(m_Mutex);
    Differences differences;
    std::vector<std::string_view> listedIds;
    listedIds.reserve(listed.size());
    for (const Buddy& buddy : listed) {
        listedIds.push_back(buddy.sipId);
        const auto found = m_States.find(buddy.sipId);
        if (found == m_States.end() || !IsTakenFromList(found->second, buddy.state)) continue;
        const bool unblockedUs = std::exchange(found->second, buddy.state) == IAmBlocked;
        if (buddy.state == Active) NoteFirstState(buddy);
        const auto seen = m_PresenceSeen.find(buddy.sipId);
        differences.changes.push_back({buddy, unblockedUs && seen != m_PresenceSeen.end() && seen->second});
    }

    // Both in order, one walk finds the first buddy that the list lacks, with no tree of the list's thousands made.
    std::ranges::sort(listedIds);
    auto next = listedIds.begin();
    const auto unlisted = std::ranges::find_if(m_States, [&](const auto& entry) {
        const std::string_view sipId = entry.first;
        next = std::find_if(next, listedIds.end(), [&](std::string_view id) { return id >= sipId; });
        return next == listedIds.end() || *next != sipId;
    });
    if (unlisted != m_States.end()) differences.firstUnlisted = Buddy{unlisted->first, unlisted->second};
    return differences;
}

void BuddyList::Clear() {
    const std::lock_guard lock(m_Mutex);
    m_States.clear();
    m_PresenceSeen.clear();
}

}  // namespace ilumerio
