#include "Client/commands/CommandFamily.h"

#include "Client/common/SaveNotices.h"
#include "platform/system/Files.h"

namespace ilumerio {

void CommandFamily::OpenAndSend(const std::string& window, const Envelope& event) const {
    m_Windows.OpenWindow(window);
    Send(window, event);
}

void CommandFamily::OpenList(const std::string& window, const Envelope& parameters) const {
    OpenAndSend(window, DisplayInfo());
    Send(window, parameters);
}

UiEvent CommandFamily::DisplayInfo() const {
    UiEvent event("DISPLAYINFO");
    event.Open("DINFO").Raw(m_Windows.GetDisplayInfoXml());
    return event;
}

void CommandFamily::Refuse(std::string_view feature, const std::string& window) const {
    Send(window, UiEvent("UNABLETO").Add("feature", feature));
}

void CommandFamily::SayIfNotSaved(bool saved) const {
    if (!saved) Send("MAIN", PreferencesNotSaved(LastFailedWriteFoundNoRoom()));
}

CommandTable::Action CommandFamily::ForwardTo(std::string window) const {
    return [this, window = std::move(window)](const CommandData& data) { m_Windows.SendToWindow(window, data.Xml()); };
}

CommandTable::Action CommandFamily::AskForFile(std::string window, FileDialogOptions options) const {
    return [this, window = std::move(window), options](const CommandData& data) {
        m_Windows.StartFileDialog(data.Name(), data.Xml(), window, options);
    };
}

}  // namespace ilumerio
