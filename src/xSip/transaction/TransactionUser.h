#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "platform/system/Clock.h"
#include "xSip/message/SipMessage.h"
#include "xSip/transaction/TransactionResults.h"

namespace ilumerio {

class Transaction;
enum class TransactionTimer : char;

/// Stops a timer that `TransactionUser::StartTimer` started. A serial of 0 stands for none.
struct TimerHandle {
    Clock::time_point due;
    uint64_t serial = 0;
};

/// How transactions act on the world. They call it under the table's lock, so nothing here may call back into a
/// transaction or the table: expiries and results are queued.
class TransactionUser {
public:
    virtual ~TransactionUser() = default;

    /// The message's account tells which way it goes. With `directOnly` no copy goes through the relay.
    virtual void Send(const SipMessage& message, bool directOnly) = 0;

    /// Once, after `delay`, the transaction and its timer are to be given to `TransactionTable::OnTimer`, unless the
    /// handle stops it first. The transaction stops its timers before it goes.
    virtual TimerHandle StartTimer(Transaction& transaction, TransactionTimer timer,
                                   std::chrono::milliseconds delay) = 0;
    virtual void StopTimer(const TimerHandle& handle) = 0;

    virtual void PostEvent(std::unique_ptr<TransactionResultEvent> event) = 0;
};

}  // namespace ilumerio
