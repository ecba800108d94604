#pragma once

#include <atomic>
#include <deque>
#include <functional>

#include "platform/graph/Clock.h"
#include "platform/graph/Filter.h"

namespace ilumerio::graph {

/// Owns connected filters and starts and stops them in a safe order. Its owner calls it from one thread at a time;
/// only `WaitEvent` and the clock are for any thread. Filters are added and connected while it is stopped.
class Graph {
public:
    enum class Timing { Live, Clocked };
    enum class State { Stopped, Running, Paused };

    explicit Graph(Timing timing = Timing::Live) : m_Timing(timing) {}
    ~Graph() { Stop(); }

    template <typename T>
    T& Add(std::unique_ptr<T> filter) {
        T& added = *filter;
        Adopt(std::move(filter));
        return added;
    }

    template <typename T, typename... Arguments>
    T& Add(Arguments&&... arguments) {
        return Add(std::make_unique<T>(std::forward<Arguments>(arguments)...));
    }

    /// Connect from the sources down. Outputs are served in the order of their connection.
    bool Connect(Filter& from, Filter& to);

    /// Starts, sinks first, or resumes. When a filter refuses, the graph stays stopped.
    bool Run();

    /// False when it is stopped.
    bool Pause();

    /// Sources first. No streaming thread runs afterwards.
    void Stop();

    State GetState() const { return m_State; }
    Clock* GetClock() { return m_Timing == Timing::Clocked ? &m_Clock : nullptr; }

    /// The oldest event not yet taken; empty when none comes in time.
    std::optional<Event> WaitEvent(std::chrono::milliseconds timeout);

    /// Takes the events in place of `WaitEvent`, on the streaming threads: it must not call the graph.
    void SetEventHandler(std::function<void(Event)> handler) { m_Handler = std::move(handler); }

private:
    friend class Filter;

    void Adopt(std::unique_ptr<Filter> filter);
    void StopFrom(size_t first);
    void Post(Event event);
    void OnSinkEnded();

    const Timing m_Timing;
    Clock m_Clock;
    State m_State = State::Stopped;
    std::atomic<int> m_OpenSinks = 0;
    std::function<void(Event)> m_Handler;

    std::mutex m_EventMutex;
    std::condition_variable m_EventPosted;
    std::deque<Event> m_Events;

    std::vector<std::unique_ptr<Filter>> m_Filters;  ///< Sources first, from `Run` on.
};

}  // namespace ilumerio::graph
