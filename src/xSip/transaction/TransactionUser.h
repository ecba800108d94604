#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "xSip/message/SipMessage.h"
#include "xSip/transaction/TransactionResults.h"

namespace ilumerio {

/// How transactions act on the world. They call it under the table's lock, so nothing here may call back into a
/// transaction or the table: expiries and results are queued.
class TransactionUser {
public:
    virtual ~TransactionUser() = default;

    /// The message's account tells which way it goes. With `directOnly` no copy goes through the relay.
    virtual void Send(const SipMessage& message, bool directOnly) = 0;

    /// Once, after `delay`, `name` is to be given to `TransactionTable::OnTimer`. Names begin with "TMR_".
    virtual void StartTimer(const std::string& name, std::chrono::milliseconds delay) = 0;
    virtual void StopTimer(const std::string& name) = 0;

    virtual void PostEvent(std::unique_ptr<TransactionResultEvent> event) = 0;
};

}  // namespace ilumerio
