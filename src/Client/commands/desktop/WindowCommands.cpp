#include "Client/commands/desktop/WindowCommands.h"

#include "xEngine/xEngine.h"
#include "xUtil/text/Text.h"

namespace ilumerio {
namespace {

const char* SentenceFor(OpenResult failure) {
    switch (failure) {
    case OpenResult::NotFound:
        return "The specified file was not found";
    case OpenResult::Denied:
        return "The operating system denied access to the specified file";
    case OpenResult::NoProgram:
        return "There is no application associated with the given file name extension";
    default:
        return "Cannot open file";
    }
}

}  // namespace

void WindowCommands::AddCommands(CommandTable& table) {
    table.Add("SHOWTOAST", [this](const CommandData& data) { m_Windows.ShowToast(data["sipid"]); });
    table.Add("SHOWCONTEXTMENU", this, &WindowCommands::ShowContextMenu);
    table.Add("ADROTATOR", this, &WindowCommands::ShowAdvertisement);
    table.Add("MINIMIZECLIENT", [this](const CommandData&) { m_Windows.HideWindow("MAIN"); });
    table.AddWithKey("SETSKIN", "skin", [this](auto& skin) { SetSkin(skin); });
    table.AddWithKey("BRINGWINDOWTOFRONT", "window",
                     [this](auto& name) { m_Windows.NotifyWindow(Attention::Raise, name); });
    table.AddWithKey("CLOSEDIALOG", "window", [this](auto& name) { m_Windows.CancelFileDialog(name); });
    table.AddWithKey("OPENFILE", "filepath", [this](auto& path) { OpenFile(path); });
    table.Add("SHOWRSSREADER", [this](const CommandData& data) {
        OpenAndSend("RSS",
                    UiEvent("LOADRSSREADERPARAMS").Add("sipid", data["sipid"]).Add("dinfo", NameOf(data["sipid"])));
    });
    table.Add("SHOWSTOCKS", [this](const CommandData& data) {
        OpenAndSend("STOCKS", UiEvent("LOADSTOCKSPARAMS").Add("sipid", data["sipid"]));
    });
}

void WindowCommands::SetSkin(const std::string& skin) {
    if (skin != WindowManager::GetSkin()) Send("", UiEvent("CHANGESKIN").Add("skin", skin));
    MasterConfig& config = m_Engine.GetMasterConfig();
    MasterConfigMiscSettings misc = config.GetMISC();
    misc.Skin = skin;
    config.SetMisc(misc);
    SayIfNotSaved(config.Save());
}

void WindowCommands::ShowContextMenu(const CommandData& data) {
    m_Windows.ShowContextMenu(data.Number("X"), data.Number("Y"), TextBetween(data.Xml(), "<Menu>|", "|</Menu>"));
}

void WindowCommands::ShowAdvertisement(const CommandData& data) {
    m_Windows.SendToWindow("MAIN", "ADROTATOR|" + (EqualsIgnoreCase(data["display"], "OFF") ? "" : data["url"]));
}

void WindowCommands::OpenFile(const std::string& path) {
    m_Openers.Open(OpenWithItsProgram, path, [this](OpenResult result) {
        if (result != OpenResult::Opened)
            Send("FILETRANSFER", UiEvent("OPENFILEERROR").Add("error", SentenceFor(result)));
    });
}

}  // namespace ilumerio
