#pragma once

#include <memory>
#include <string>

#include "Client/windows/Frontend.h"

class QQmlEngine;
class QQmlIncubationController;

namespace ilumerio {

class WebAccess;

/// The real user interface: the QML screens of one folder, which share one engine and with it their singletons.
/// It outlives its screens.
class QmlFrontend : public Frontend {
public:
    QmlFrontend(std::string folder, const WebAccess& web, const std::string& webServiceUrl);
    ~QmlFrontend() override;

    std::unique_ptr<Screen> CreateScreen(const std::string& windowName, std::string_view file,
                                         Screen::CommandSink send) override;
    std::unique_ptr<AsyncFileDialog> CreateFileDialog(QWidget& owner, const FileDialogOptions& options,
                                                      AsyncFileDialog::Done done) override;
    void ShowFatalError(const std::string& message) override;
    std::string WebServiceToken() const override;

private:
    const std::string m_Folder;
    std::unique_ptr<QQmlEngine> m_Engine;
    std::unique_ptr<QQmlIncubationController> m_Incubation;
};

}  // namespace ilumerio
