#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Client/windows/popups/AsyncFileDialog.h"

class QWidget;

namespace ilumerio {

/// What a window shows. It speaks only in commands and events (docs/screens.md).
class Screen {
public:
    using CommandSink = std::function<void(const std::string& name, const std::string& xml)>;

    virtual ~Screen() = default;

    virtual QWidget& Widget() = 0;
    virtual void Deliver(const std::string& eventXml) = 0;

    /// Why it could not be loaded, which it then also shows; empty when all is well.
    virtual std::string Failure() const { return {}; }
};

/// Makes everything through which the user answers, so that a script can take the user's place. UI thread only.
class Frontend {
public:
    virtual ~Frontend() = default;

    /// `file` is the base name of a screen in "UI". `send` may be called before this returns.
    virtual std::unique_ptr<Screen> CreateScreen(const std::string& windowName, std::string_view file,
                                                 Screen::CommandSink send) = 0;

    virtual std::unique_ptr<AsyncFileDialog> CreateFileDialog(QWidget& owner, const FileDialogOptions& options,
                                                              AsyncFileDialog::Done done) = 0;

    /// Tells the user why the client cannot go on.
    virtual void ShowFatalError(const std::string& message) = 0;

    /// The token of the screens' session with the web service; empty while signed out.
    virtual std::string WebServiceToken() const { return {}; }
};

}  // namespace ilumerio
