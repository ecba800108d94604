/*
 * Runs the real client against a scripted frontend and turns what it does to its windows into
 * lines of text that a test can compare. Engine events go in through Show and screen commands
 * through Command; what results reaches Note, which appends to m_Lines until Take or TakeAll
 * empties it. Lines left from one step therefore show up in the next, unless a test takes them
 * first.
 */
#pragma once

#include <gmock/gmock.h>

#include <QApplication>

#include "Client/app/ClientApp.h"
#include "Client/web/WebAccess.h"
#include "tests/driver/ScriptedFrontend.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Waiting.h"
#include "xUtil/text/Text.h"

namespace ilumerio::test {

/// The application with scripted screens, off screen, and with an engine that is not signed in. "MAIN" is open.
class ClientFixture : public testing::Test {
protected:
    using Lines = std::vector<std::string>;

    ClientFixture() {
        app.OpenMainWindow({});
        // Drops the lines of the opening, so that a test starts with none.
        Take();
    }

    /// Lets the UI thread run dry. Gives "+WINDOW", "-WINDOW" and "WINDOW EVENT data" for what happened meanwhile,
    /// without the greetings and feature updates that surround everything.
    Lines Take() {
        Lines lines = TakeAll();
        std::erase_if(lines, [](const std::string& line) {
            return Contains(line, " WS_URL ") || Contains(line, " CHANGESKIN ") || Contains(line, " ALLOWFEATURE ") ||
                   Contains(line, " SETFOCUS");
        });
        return lines;
    }

    Lines TakeAll() {
        // Handling an event may post further ones, so one pass might not be enough.
        for (int round = 0; round < 8; ++round)
            QApplication::processEvents();
        return std::exchange(m_Lines, {});
    }

    template <typename Condition>
    bool RunUntil(Condition condition) {
        return Eventually([&] {
            QApplication::processEvents();
            return condition();
        });
    }

    void Command(const Envelope& command) { script.Take({"MAIN", command.Name(), command.Xml()}); }

    template <typename Event>
    Lines Show(Event event) {
        app.GetUiSink().PostEngineEvent(std::make_unique<Event>(std::move(event)));
        return Take();
    }

private:
    void Note(const ScriptedFrontend::Fields& line) {
        if (line[0] == "OPENED" || line[0] == "CLOSED")
            return m_Lines.push_back((line[0] == "OPENED" ? '+' : '-') + line[1]);
        const std::string name = TextBetween(line[1], "<command>", "</command>");
        // Trimming removes the blank that an event without data would leave at the end.
        m_Lines.emplace_back(Trimmed(line[0] + ' ' + name + ' ' + TextBetween(line[1], "<data>", "</data>")));
    }

    // Members are built in this order and destroyed in reverse: the home folder outlasts the
    // application, and m_Lines exists before the script that writes to it.
    TempHome m_Home;
    // QApplication keeps a reference to the count and uses the array, so both are members declared
    // ahead of it.
    int m_ArgumentCount = 3;
    const char* m_Arguments[3] = {"test", "-platform", "offscreen"};
    QApplication m_Application{m_ArgumentCount, const_cast<char**>(m_Arguments)};
    WebAccess m_Web{""};
    Lines m_Lines;

protected:
    ScriptedFrontend script{[this](const auto& line) { Note(line); }};
    ClientApp app{{.relayKey = "0123456789abcdef", .mediaKey = "0123456789abcdef"}, "https://service/", script, m_Web};
    WindowManager& windows = app.GetWindowManager();
};

}  // namespace ilumerio::test
