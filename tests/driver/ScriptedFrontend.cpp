/*
 * Stands in for the real screens and file dialogs with lines of text. Events for a screen are
 * printed, and lines given to Take become commands, window closings, dialog answers or the token.
 * Screens and dialogs enter themselves in the frontend by plain pointer and leave in their
 * destructors, so the frontend must outlive them. Dialogs and answers wait in two queues that are
 * paired in order, whichever side comes first.
 */
#include "tests/driver/ScriptedFrontend.h"

#include <QWidget>

#include "Client/protocol/Envelope.h"
#include "Client/protocol/FilePaths.h"
#include "xUtil/text/Text.h"

namespace ilumerio {

class ScriptedFrontend::ScriptedScreen : public Screen {
public:
    ScriptedScreen(ScriptedFrontend& script, std::string window, CommandSink sink)
        : send(std::move(sink)), m_Script(script), m_Window(std::move(window)) {
        // A newer screen of the same name takes over the entry.
        m_Script.m_Screens[m_Window] = this;
        m_Script.m_Print({"OPENED", m_Window});
        // The sink is called inside the constructor, so the command arrives before CreateScreen
        // has returned the screen.
        send("FLASHREADY", UiCommand("FLASHREADY").Xml());
    }

    ~ScriptedScreen() override {
        // Erased by pointer and not by name, so that an older screen does not remove the entry of
        // a newer one with its name.
        std::erase_if(m_Script.m_Screens, [this](const auto& entry) { return entry.second == this; });
        m_Script.m_Print({"CLOSED", m_Window});
    }

    QWidget& Widget() override { return m_Widget; }

    void Deliver(const std::string& eventXml) override {
        m_Script.m_Print({m_Window, eventXml});
        // This event is answered at once, without a line from the script.
        if (eventXml == UiEvent("TRAYEXIT2").Xml()) send("EXIT2", UiCommand("EXIT2").Xml());
    }

    const CommandSink send;

private:
    ScriptedFrontend& m_Script;
    const std::string m_Window;
    QWidget m_Widget;
};

class ScriptedFrontend::ScriptedDialog : public AsyncFileDialog {
public:
    ScriptedDialog(ScriptedFrontend& script, bool multiple, Done done)
        : m_Script(script), m_Multiple(multiple), m_Done(std::move(done)) {
        m_Script.m_Dialogs.push_back(this);
    }
    ~ScriptedDialog() override { m_Script.m_Dialogs.remove(this); }

    void Answer(const Fields& paths) {
        // Taken off the list before the callback, so it cannot be answered twice. The destructor's
        // second removal then finds nothing.
        m_Script.m_Dialogs.remove(this);
        // A single choice gives the first path alone. An empty answer goes through JoinFileList,
        // because front() needs an element.
        m_Done(m_Multiple || paths.empty() ? JoinFileList(paths) : paths.front());
    }

private:
    ScriptedFrontend& m_Script;
    const bool m_Multiple;
    const Done m_Done;
};

bool ScriptedFrontend::Take(const Fields& line) {
    if (line.size() == 2 && line.front() == "TOKEN") {
        m_Token = line[1];
        return true;
    }
    if (line.front() == "DIALOG") {
        // Empty fields are dropped, so "DIALOG" with nothing behind it queues an answer without
        // paths.
        std::erase(m_Answers.emplace_back(line.begin() + 1, line.end()), "");
        AnswerDialogs();
        return true;
    }
    const bool closing = line.size() == 2 && line.front() == "CLOSE";
    // Any other line starts with its window: "IM.bob", "X", "a", "b" sends command X with
    // "a<TAB>b", which undoes the split at tabs.
    const auto screen = m_Screens.find(line[closing ? 1 : 0]);
    if (screen == m_Screens.end() || (!closing && line.size() < 3)) return false;
    if (closing) {
        screen->second->Widget().window()->close();
    } else {
        screen->second->send(line[1], Join({line.begin() + 2, line.end()}, "\t"));
    }
    return true;
}

void ScriptedFrontend::AnswerDialogs() {
    for (; !m_Dialogs.empty() && !m_Answers.empty(); m_Answers.pop_front())
        m_Dialogs.front()->Answer(m_Answers.front());
}

std::unique_ptr<Screen> ScriptedFrontend::CreateScreen(const std::string& windowName, std::string_view,
                                                       Screen::CommandSink send) {
    return std::make_unique<ScriptedScreen>(*this, windowName, std::move(send));
}

std::unique_ptr<AsyncFileDialog> ScriptedFrontend::CreateFileDialog(QWidget&, const FileDialogOptions& options,
                                                                    AsyncFileDialog::Done done) {
    m_Print({"DIALOG", options.Title()});
    auto dialog = std::make_unique<ScriptedDialog>(*this, options.multiple, std::move(done));
    // An answer that already waits is given here, so `done` may run before the caller has the
    // dialog.
    AnswerDialogs();
    return dialog;
}

}  // namespace ilumerio
