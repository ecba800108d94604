#include "network/transport/TimerQueue.h"

#include <algorithm>
#include <functional>

namespace ilumerio {

int TimerQueue::Start(Clock::time_point due, std::optional<Clock::duration> repeatEvery) {
    const Entry entry{due, m_NextSerial++, TakeFreeId()};
    m_Timers[entry.id].repeatEvery = repeatEvery;
    m_Heap.push_back(entry);
    Settle(entry, m_Heap.size() - 1);
    return entry.id;
}

void TimerQueue::Stop(int id) {
    if (!Find(id)) return;
    const size_t hole = *m_Timers[id].position;
    m_Timers[id] = {};
    m_FreeIds.push_back(id);
    std::push_heap(m_FreeIds.begin(), m_FreeIds.end(), std::greater{});

    const Entry last = m_Heap.back();
    m_Heap.pop_back();
    if (hole < m_Heap.size()) Settle(last, hole);
}

void TimerQueue::Clear() {
    m_Heap.clear();
    m_Timers.clear();
    m_FreeIds.clear();
}

Clock::time_point TimerQueue::NextDue() const {
    return m_Heap.empty() ? Clock::time_point::max() : m_Heap.front().due;
}

std::optional<TimerQueue::Expiry> TimerQueue::FirstDue(Clock::time_point now) const {
    if (m_Heap.empty() || m_Heap.front().due > now) return std::nullopt;
    return Expiry{m_Heap.front().id, m_Heap.front().serial};
}

void TimerQueue::Finish(Expiry expiry) {
    const Entry* const entry = Find(expiry.id);
    if (!entry || entry->serial != expiry.serial) return;
    if (const Timer timer = m_Timers[expiry.id]; timer.repeatEvery) {
        Settle({entry->due + *timer.repeatEvery, m_NextSerial++, expiry.id}, *timer.position);
    } else {
        Stop(expiry.id);
    }
}

const TimerQueue::Entry* TimerQueue::Find(int id) const {
    if (id < 0 || static_cast<size_t>(id) >= m_Timers.size() || !m_Timers[id].position) return nullptr;
    return &m_Heap[*m_Timers[id].position];
}

int TimerQueue::TakeFreeId() {
    if (m_FreeIds.empty()) {
        m_Timers.emplace_back();
        return static_cast<int>(m_Timers.size() - 1);
    }
    std::pop_heap(m_FreeIds.begin(), m_FreeIds.end(), std::greater{});
    const int id = m_FreeIds.back();
    m_FreeIds.pop_back();
    return id;
}

void TimerQueue::Settle(Entry entry, size_t position) {
    while (position > 0 && entry < m_Heap[(position - 1) / 2]) {
        Place(m_Heap[(position - 1) / 2], position);
        position = (position - 1) / 2;
    }
    for (size_t child = 2 * position + 1; child < m_Heap.size(); child = 2 * position + 1) {
        if (child + 1 < m_Heap.size() && m_Heap[child + 1] < m_Heap[child]) ++child;
        if (entry < m_Heap[child]) break;
        Place(m_Heap[child], position);
        position = child;
    }
    Place(entry, position);
}

void TimerQueue::Place(const Entry& entry, size_t position) {
    m_Heap[position] = entry;
    m_Timers[entry.id].position = position;
}

}  // namespace ilumerio
