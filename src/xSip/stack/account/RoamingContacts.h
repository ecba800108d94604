#pragma once

#include "xSip/stack/core/StackCore.h"

namespace ilumerio::sip_stack {

/// The contact list that an "OCS" server keeps for the account.
class RoamingContacts {
public:
    explicit RoamingContacts(StackCore& core) : m_Core(core) {}

    void Fetch();

    /// Reports the list, and subscribes to the provisioning, our own state and the contacts' presence.
    void OnAnswer(const results::ContactsSubscribeResult& answer);

private:
    StackCore& m_Core;
};

}  // namespace ilumerio::sip_stack
