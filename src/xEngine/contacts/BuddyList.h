#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ilumerio {

enum class BuddyState {
    Unset = 0,
    Active = 1,
    Pending = 2,    ///< The user has asked, and the contact has not answered.
    Authorize = 3,  ///< The contact has asked, and the user has not answered.
    Blocked = 4,
    IAmBlocked = 5,
    RemovedWhileBlocked = 6,
};

/// "ACTIVE", "PENDING", "AUTHORIZE", "BLOCKED" or "IAMBLOCKED", in any case; anything else is `Unset`.
BuddyState BuddyStateOf(std::string_view name);

struct Buddy {
    std::string sipId;
    BuddyState state = BuddyState::Unset;

    /// From "sip id:state".
    static Buddy Parse(std::string_view entry);
};

/// Who the user's contacts are and what each may do. Every change is one step under a leaf lock and returns what the
/// caller needs in order to tell the peer and the UI afterwards.
class BuddyList {
public:
    /// What `Reconcile` changed.
    struct Differences {
        struct Change {
            Buddy buddy;      ///< With its new state.
            bool showOnline;  ///< It had blocked the user, and its presence was known before.
        };
        std::vector<Change> changes;
        std::optional<Buddy> firstUnlisted;
    };

    /// What a received presence means.
    struct PresenceVerdict {
        bool show = false;
        bool seenBefore = true;
        bool unblockedUs = false;
    };

    /// Empty for a stranger.
    std::optional<BuddyState> StateOf(const std::string& sipId) const;

    /// Ordered by SIP id.
    std::vector<Buddy> All() const;

    /// Adds the contact or changes its state. False, and no change, for a contact that has blocked the user.
    bool Set(const Buddy& buddy);

    /// False, and no change, for a stranger.
    bool Change(const std::string& sipId, BuddyState state);

    /// Returns the state that the contact had.
    std::optional<BuddyState> Erase(const std::string& sipId);

    /// The user deletes a contact; a blocked one stays as `RemovedWhileBlocked`. Returns the state that it had.
    std::optional<BuddyState> Remove(const std::string& sipId);

    /// A peer asks to be a buddy. Returns the state that it had.
    std::optional<BuddyState> OnRequest(const std::string& sipId);

    /// A peer accepts the user. False, and no change, unless the user has asked it.
    bool OnAccepted(const std::string& sipId);

    PresenceVerdict OnPresence(const std::string& sipId);

    /// The buddy's state is unknown until the next `Reconcile`. False for a stranger.
    bool OnPresenceLost(const std::string& sipId);

    /// Takes over from the web service's list who has blocked or unblocked the user, and who is back.
    Differences Reconcile(const std::vector<Buddy>& listed);

    void Clear();

private:
    /// Under the lock.
    void NoteFirstState(const Buddy& buddy);

    mutable std::mutex m_Mutex;
    std::map<std::string, BuddyState> m_States;
    std::map<std::string, bool> m_PresenceSeen;  ///< False until an active buddy's first presence.
};

}  // namespace ilumerio
