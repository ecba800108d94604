#include "Client/commands/desktop/FileOpeners.h"

namespace ilumerio {

void FileOpeners::Open(std::string path, Report report) {
    // Joining one that has finished takes no time.
    m_Openers.remove_if([](const Opener& opener) { return opener.done->load(); });
    Opener& opener = m_Openers.emplace_back();
    opener.thread = std::jthread([done = opener.done, path = std::move(path), report = std::move(report)] {
        report(OpenWithItsProgram(path));
        *done = true;
    });
}

}  // namespace ilumerio
