#pragma once

#include <deque>
#include <functional>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "Client/windows/Frontend.h"

namespace ilumerio {

/// Screens and file dialogs that are lines of text (docs/screens.md has the lines). UI thread only.
class ScriptedFrontend : public Frontend {
public:
    using Fields = std::vector<std::string>;

    explicit ScriptedFrontend(std::function<void(const Fields&)> print) : m_Print(std::move(print)) {}

    /// False when the line is malformed or its window is not open.
    bool Take(const Fields& line);

    std::unique_ptr<Screen> CreateScreen(const std::string& windowName, std::string_view file,
                                         Screen::CommandSink send) override;
    std::unique_ptr<AsyncFileDialog> CreateFileDialog(QWidget& owner, const FileDialogOptions& options,
                                                      AsyncFileDialog::Done done) override;
    void ShowFatalError(const std::string&) override {}
    std::string WebServiceToken() const override { return m_Token; }

private:
    class ScriptedScreen;
    class ScriptedDialog;

    void AnswerDialogs();

    const std::function<void(const Fields&)> m_Print;
    std::map<std::string, ScriptedScreen*> m_Screens;
    std::list<ScriptedDialog*> m_Dialogs;
    std::deque<Fields> m_Answers;  ///< An answer may come before its dialog.
    std::string m_Token;           ///< What real screens would have from signing in to the web service.
};

}  // namespace ilumerio
