/*
 * Passes samples and the end of the stream down by direct calls, so a slow output holds up those
 * after it. A filter without outputs tells the graph instead; without a graph, reports are
 * dropped.
 */
#include "platform/graph/Filter.h"

#include "platform/graph/Graph.h"

namespace ilumerio::graph {

void Filter::EndOfStream() {
    if (m_Outputs.empty() && m_Graph) m_Graph->OnSinkEnded();
    for (Filter* output : m_Outputs)
        output->EndOfStream();
}

void Filter::Deliver(const Sample& sample) const {
    for (Filter* output : m_Outputs)
        output->Receive(sample);
}

void Filter::Report(Event event) const {
    if (m_Graph) m_Graph->Post(event);
}

Clock* Filter::GetClock() const {
    return m_Graph ? m_Graph->GetClock() : nullptr;
}

}  // namespace ilumerio::graph
