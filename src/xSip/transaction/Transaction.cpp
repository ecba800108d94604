#include "xSip/transaction/Transaction.h"

#include <algorithm>
#include <utility>

#include "xUtil/text/Identifiers.h"

namespace ilumerio {
namespace {

constexpr std::string_view kTimerPrefix = "TMR_";

}  // namespace

Transaction::Transaction(TransactionUser& user, TransactionState state)
    : m_State(state), m_User(user), m_Id(MakeUniqueId()) {}

std::string Transaction::TimerName(TransactionTimer timer) const {
    std::string name;
    name.reserve(kTimerPrefix.size() + 2 + m_Id.size());
    return name.append(kTimerPrefix).append(1, static_cast<char>(timer)).append(1, '.').append(m_Id);
}

TimerHandle& Transaction::HandleOf(TransactionTimer timer) {
    return m_Timers[kTimerLetters.find(static_cast<char>(timer))];
}

void Transaction::StartTimer(TransactionTimer timer, std::chrono::milliseconds delay) {
    TimerHandle& handle = HandleOf(timer);
    if (handle.serial == 0) handle = m_User.StartTimer(*this, timer, delay);
}

void Transaction::StartRetransmission(TransactionTimer timer, std::chrono::milliseconds limit) {
    m_Interval = std::min(m_Interval, limit);
    StartTimer(timer, m_Interval);
    m_Interval *= 2;
}

bool Transaction::TakeExpiry(TransactionTimer timer) {
    return std::exchange(HandleOf(timer), {}).serial != 0;
}

void Transaction::StopTimers() {
    for (TimerHandle& handle : m_Timers) {
        if (handle.serial != 0) m_User.StopTimer(std::exchange(handle, {}));
    }
}

void Transaction::StopRetransmission() {
    StopTimers();
    ExpireLater();
}

void Transaction::ExpireLater() {
    if (!m_ResultPosted) StartTimer(TransactionTimer::Expiry, kTimeout);
}

void Transaction::PostEvent(TransactionResult result) {
    m_User.PostEvent(std::make_unique<TransactionResultEvent>(std::move(result)));
}

void Transaction::PostResult(int code) {
    m_ResultPosted = true;
    PostEvent(results::Result{m_Id, code});
}

void Transaction::Terminate(int code) {
    m_State = TransactionState::Terminated;
    PostResult(code);
}

}  // namespace ilumerio
