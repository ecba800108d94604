/*
 * Keeps the presence that the user chose apart from a count of the calls that cover it with
 * "Busy". A release that brings the count back to zero publishes the chosen text again. Publishing
 * happens with the mutex held, so the publisher must not call back into this object: `std::mutex`
 * is not recursive.
 */
#include "xEngine/contacts/OwnPresence.h"

namespace ilumerio {

std::string OwnPresence::Chosen() const {
    const std::lock_guard lock(m_Mutex);
    return m_Chosen;
}

bool OwnPresence::AppearsOffline() const {
    const std::lock_guard lock(m_Mutex);
    return m_AppearOffline;
}

void OwnPresence::Choose(const std::string& presence) {
    const std::lock_guard lock(m_Mutex);
    m_Chosen = presence;
    m_Publish(m_Chosen, false);
}

void OwnPresence::AppearOffline() {
    const std::lock_guard lock(m_Mutex);
    m_AppearOffline = true;
    m_BusyAllowed = false;
    m_Chosen = kPresenceOffline;
    m_Publish(m_Chosen, false);
}

void OwnPresence::Reappear(const std::string& presence) {
    const std::lock_guard lock(m_Mutex);
    m_AppearOffline = false;
    m_Chosen = presence;
    m_Publish(m_Chosen, false);
}

bool OwnPresence::SetBusy(BusyOperation operation) {
    const std::lock_guard lock(m_Mutex);
    if (!m_BusyAllowed) return false;
    switch (operation) {
    case BusyOperation::Take:
        // Two overlapping calls take the count through 0, 1, 2, 1, 0 and publish "Busy" once, at
        // the first step.
        if (m_BusyReferences++ == 0 && m_Chosen != kPresenceBusy) m_Publish(kPresenceBusy, true);
        break;
    case BusyOperation::Release:
        // The first test keeps a release after `ForgetBusyReferences` from making the count
        // negative.
        if (m_BusyReferences > 0 && --m_BusyReferences == 0) m_Publish(m_Chosen, true);
        break;
    }
    return true;
}

void OwnPresence::ForbidBusy() {
    const std::lock_guard lock(m_Mutex);
    m_BusyAllowed = false;
}

void OwnPresence::ForgetBusyReferences() {
    const std::lock_guard lock(m_Mutex);
    m_BusyReferences = 0;
}

}  // namespace ilumerio
