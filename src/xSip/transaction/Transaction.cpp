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

std::optional<Transaction::TimerName> Transaction::TimerName::Parse(std::string_view name) {
    const size_t letter = kTimerPrefix.size();
    if (!name.starts_with(kTimerPrefix) || name.find('.') != letter + 1) return std::nullopt;
    return TimerName{static_cast<TransactionTimer>(name[letter]), name.substr(letter + 2)};
}

std::string Transaction::NameOf(TransactionTimer timer) const {
    std::string name;
    name.reserve(kTimerPrefix.size() + 2 + m_Id.size());
    return name.append(kTimerPrefix).append(1, static_cast<char>(timer)).append(1, '.').append(m_Id);
}

bool Transaction::IsRunning(TransactionTimer timer) const {
    return m_RunningTimers.find(static_cast<char>(timer)) != std::string::npos;
}

void Transaction::StartTimer(TransactionTimer timer, std::chrono::milliseconds delay) {
    if (IsRunning(timer)) return;
    m_RunningTimers += static_cast<char>(timer);
    m_User.StartTimer(NameOf(timer), delay);
}

void Transaction::StartRetransmission(TransactionTimer timer, std::chrono::milliseconds limit) {
    m_Interval = std::min(m_Interval, limit);
    StartTimer(timer, m_Interval);
    m_Interval *= 2;
}

bool Transaction::TakeExpiry(TransactionTimer timer) {
    return std::erase(m_RunningTimers, static_cast<char>(timer)) != 0;
}

void Transaction::StopTimers() {
    for (const char letter : std::exchange(m_RunningTimers, {}))
        m_User.StopTimer(NameOf(static_cast<TransactionTimer>(letter)));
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
