#pragma once

#include <functional>
#include <mutex>
#include <string>

namespace ilumerio {

inline constexpr char kPresenceOnline[] = "Online";
inline constexpr char kPresenceBusy[] = "Busy";
inline constexpr char kPresenceAway[] = "Away";
inline constexpr char kPresenceOffline[] = "Offline";
inline constexpr char kPresenceBlocked[] = "Blocked";  ///< Only in answers to the UI.

enum class BusyOperation {
    Take = 0,     ///< A call starts.
    Release = 1,  ///< A call ends.
};

/// The presence that the user chose, and the calls that hold it at "Busy" for a while. Any thread may call.
class OwnPresence {
public:
    /// Called under the lock, so that changes are published in their order. `byCall` when the user did not ask for it.
    using Publisher = std::function<void(const std::string& presence, bool byCall)>;

    explicit OwnPresence(Publisher publish) : m_Publish(std::move(publish)) {}

    std::string Chosen() const;
    bool AppearsOffline() const;

    void Choose(const std::string& presence);

    /// Also stops calls from showing "Busy", for good.
    void AppearOffline();
    void Reappear(const std::string& presence);

    /// False, and nothing happens, when calls may not change the presence.
    bool SetBusy(BusyOperation operation);
    void ForbidBusy();
    void ForgetBusyReferences();

private:
    const Publisher m_Publish;
    mutable std::mutex m_Mutex;
    std::string m_Chosen = kPresenceOnline;
    bool m_AppearOffline = false;
    bool m_BusyAllowed = true;
    int m_BusyReferences = 0;
};

}  // namespace ilumerio
