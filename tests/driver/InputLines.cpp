/*
 * Turns standard input into lines for the UI thread and prints the answers. The notifier calls
 * Read from the event loop; Read appends one chunk, hands over each complete line and keeps an
 * unfinished one for the next chunk.
 */
#include "tests/driver/InputLines.h"

#include <unistd.h>

#include <array>
#include <chrono>
#include <iostream>

#include "xUtil/text/Text.h"

namespace ilumerio {

InputLines::InputLines(std::function<void(const Fields&)> onLine, std::function<void()> onEnd)
    : m_OnLine(std::move(onLine)), m_OnEnd(std::move(onEnd)), m_Notifier(STDIN_FILENO, QSocketNotifier::Read) {
    QObject::connect(&m_Notifier, &QSocketNotifier::activated, [this] { Read(); });
}

void InputLines::Read() {
    std::array<char, 65536> chunk;
    const ssize_t size = read(STDIN_FILENO, chunk.data(), chunk.size());
    if (size <= 0) {
        // A descriptor at its end stays readable, so the notifier would fire without pause. A read
        // error ends the input too, and an unfinished last line is dropped.
        m_Notifier.setEnabled(false);
        return m_OnEnd();
    }
    // What was left over holds no line break, so only the new bytes are searched at first.
    size_t searched = m_Buffer.size();
    m_Buffer.append(chunk.data(), size);
    for (size_t end; (end = m_Buffer.find('\n', searched)) != std::string::npos; searched = 0) {
        const Fields fields = Split(std::string_view(m_Buffer).substr(0, end), '\t');
        // Cut before the handler runs, so that a nested event loop that comes back to Read does
        // not see the line twice.
        m_Buffer.erase(0, end + 1);
        m_OnLine(fields);
    }
}

void PrintLine(const InputLines::Fields& fields) {
    std::string line;
    for (const char c : Join(fields, "\t")) {
        if (c == '\n' || c == '\r') {
            // A line feed becomes "&#10;", so one answer stays one line.
            line += "&#" + std::to_string(c) + ';';
        } else {
            line += c;
        }
    }
    std::cout << line << std::endl;
}

void PrintLate(const InputLines::Fields& line) {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    PrintLine({"LATE", std::to_string(std::chrono::nanoseconds(now).count() - ToInt64(line.at(1)))});
}

}  // namespace ilumerio
