#pragma once

#include <optional>
#include <vector>

#include "platform/graph/Format.h"
#include "platform/graph/Sample.h"

namespace ilumerio::graph {

class Clock;
class Graph;

enum class Event {
    Complete,  ///< Every sink has seen the end of its stream.
    Error,     ///< A filter cannot go on.
    BufferingStarted,
    BufferingEnded,
};

/// One step of a `Graph`, with at most one input and any number of outputs, which all get the same samples.
/// `Receive` and `EndOfStream` are direct calls on the thread of the source above; the rest come from the graph's
/// owner.
class Filter {
public:
    virtual ~Filter() = default;

    /// Gives the format that it will deliver for this input (any, for a sink), or refuses. A source refuses all.
    virtual std::optional<Format> Connect(const Format& /*input*/) { return std::nullopt; }

    /// Every filter below has been started. False keeps the graph from running.
    virtual bool Start() { return true; }
    virtual void Pause() {}
    virtual void Resume() {}

    /// Every filter above has been stopped. A filter with a thread joins it here.
    virtual void Stop() {}

    virtual void Receive(const Sample& /*sample*/) {}

    /// Passes the end on; a sink counts towards `Event::Complete`.
    virtual void EndOfStream();

    const Format& OutputFormat() const { return m_OutputFormat; }

protected:
    /// For a source, before anything is connected to it.
    void SetOutputFormat(const Format& format) { m_OutputFormat = format; }

    void Deliver(const Sample& sample) const;
    void Report(Event event) const;

    /// Null when the graph has none: samples are then due as they come.
    Clock* GetClock() const;

private:
    friend class Graph;

    Graph* m_Graph = nullptr;
    Format m_OutputFormat;
    std::vector<Filter*> m_Outputs;
    int m_Depth = 0;  ///< The number of filters above.
};

}  // namespace ilumerio::graph
