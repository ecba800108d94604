/*
 * Fetches the contact list that the server keeps for the dial-out account and passes it to the
 * engine. Fetch sends the subscription, and OnAnswer carries on from its answer: a list with
 * contacts in it is reported, then three further subscriptions are opened, the last of them for
 * those contacts.
 */
#include "xSip/stack/account/RoamingContacts.h"

#include "xSip/stack/documents/ServerNotices.h"
#include "xSip/transaction/NonInviteClientTransaction.h"
#include "xUtil/Log.h"

namespace ilumerio::sip_stack {

void RoamingContacts::Fetch() {
    m_Core.Open<NonInviteClientTransaction>(
        [&](auto& request) { request.SendContactsSubscribe(m_Core.dialoutConfig); });
}

void RoamingContacts::OnAnswer(const results::ContactsSubscribeResult& answer) {
    if (answer.info.event != "vnd-microsoft-roaming-contacts") return;
    if (answer.info.contentType != "application/vnd-microsoft-roaming-contacts+xml") return;
    const std::vector<std::string> contacts = ReadRoamingContacts(answer.body);
    // An empty list ends it here, without a report or the further subscriptions.
    if (contacts.empty()) return;

    Log(LogModule::Sip, "SipStack::HandleSubscribeResponse  Sending %d sip buddies to Engine.", contacts.size());
    m_Core.Report(&StackCallback::OnSIPBuddyList, "OCS", contacts);

    const SipStackConfig& account = m_Core.dialoutConfig;
    m_Core.Open<NonInviteClientTransaction>([&](auto& request) { request.SendProvisioningSubscribe(account); });
    m_Core.Open<NonInviteClientTransaction>([&](auto& request) { request.SendRoamingSelfSubscribe(account); });
    m_Core.Open<NonInviteClientTransaction>([&](auto& request) { request.SendBatchSubscribe(account, contacts); });
}

}  // namespace ilumerio::sip_stack
