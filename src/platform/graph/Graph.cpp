/*
 * Runs a tree of filters through stopped, running and paused, and gathers their events. Connecting
 * records each filter's depth, and the first run sorts by it; from then on walking the list
 * backwards meets sinks first and walking it forwards meets sources first. Events go to the
 * handler if there is one, otherwise into a queue with a mutex of its own.
 */
#include "platform/graph/Graph.h"

#include <algorithm>

namespace ilumerio::graph {

void Graph::Adopt(std::unique_ptr<Filter> filter) {
    filter->m_Graph = this;
    m_Filters.push_back(std::move(filter));
}

bool Graph::Connect(Filter& from, Filter& to) {
    const std::optional<Format> output = to.Connect(from.OutputFormat());
    if (!output) return false;
    to.m_OutputFormat = *output;
    // The depth is taken from `from` as it stands now, so `from` must have got its own input
    // before.
    to.m_Depth = from.m_Depth + 1;
    from.m_Outputs.push_back(&to);
    return true;
}

bool Graph::Run() {
    if (m_State == State::Paused) {
        for (size_t i = m_Filters.size(); i-- > 0;)
            m_Filters[i]->Resume();
    } else if (m_State == State::Stopped) {
        // Puts each filter behind its input, whatever the order in which they were added.
        std::ranges::stable_sort(m_Filters, {}, [](const auto& filter) { return filter->m_Depth; });
        // Depth 0 is left out, so a filter that was added but never connected does not hold back
        // `Event::Complete`.
        m_OpenSinks = static_cast<int>(std::ranges::count_if(
            m_Filters, [](const auto& filter) { return filter->m_Depth > 0 && filter->m_Outputs.empty(); }));
        m_Clock.Reset();
        for (size_t i = m_Filters.size(); i-- > 0;) {
            if (m_Filters[i]->Start()) continue;
            // Only the filters below have started by now; the one that refused gets no `Stop`.
            StopFrom(i + 1);
            return false;
        }
    }
    m_Clock.Resume();
    m_State = State::Running;
    return true;
}

bool Graph::Pause() {
    if (m_State == State::Running) {
        for (const auto& filter : m_Filters)
            filter->Pause();
        m_Clock.Hold();
        m_State = State::Paused;
    }
    return m_State == State::Paused;
}

void Graph::Stop() {
    if (m_State != State::Stopped) StopFrom(0);
}

void Graph::StopFrom(size_t first) {
    m_Clock.Interrupt();  // A source cannot be joined while its sink waits for a sample's time.
    for (size_t i = first; i < m_Filters.size(); ++i)
        m_Filters[i]->Stop();
    m_State = State::Stopped;
}

std::optional<Event> Graph::WaitEvent(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_EventMutex);
    if (!m_EventPosted.wait_for(lock, timeout, [this] { return !m_Events.empty(); })) return std::nullopt;
    const Event event = m_Events.front();
    m_Events.pop_front();
    return event;
}

void Graph::Post(Event event) {
    if (m_Handler) return m_Handler(event);
    const std::lock_guard lock(m_EventMutex);
    m_Events.push_back(event);
    m_EventPosted.notify_all();
}

void Graph::OnSinkEnded() {
    // Sinks may end on different threads; the atomic count lets just the last of them post.
    if (--m_OpenSinks == 0) Post(Event::Complete);
}

}  // namespace ilumerio::graph
