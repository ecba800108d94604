#pragma once

#include <QSocketNotifier>
#include <functional>
#include <string>
#include <vector>

namespace ilumerio {

/// Hands each line of standard input, split at its tabs, to the UI thread.
class InputLines {
public:
    using Fields = std::vector<std::string>;

    InputLines(std::function<void(const Fields&)> onLine, std::function<void()> onEnd);

private:
    void Read();

    const std::function<void(const Fields&)> m_OnLine;
    const std::function<void()> m_OnEnd;
    QSocketNotifier m_Notifier;
    std::string m_Buffer;
};

/// Prints the fields as one line of standard output, with line breaks inside them as character references.
void PrintLine(const InputLines::Fields& fields);

/// Answers "LATE<TAB>written" with how long the line waited for the UI thread, in nanoseconds: `written` is the
/// monotonic clock's reading as the line was written. So the writer's own waits for a processor are not counted.
void PrintLate(const InputLines::Fields& line);

}  // namespace ilumerio
