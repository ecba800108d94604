#include "Client/screens/FileOpeners.h"

namespace ilumerio {

void FileOpeners::Open(OpenResult (*open)(const std::string&), std::string what, Report report) {
    // Joining one that has finished takes no time.
    m_Openers.remove_if([](const Opener& opener) { return opener.done->load(); });
    Opener& opener = m_Openers.emplace_back();
    opener.thread = std::jthread([open, done = opener.done, what = std::move(what), report = std::move(report)] {
        report(open(what));
        *done = true;
    });
}

}  // namespace ilumerio
