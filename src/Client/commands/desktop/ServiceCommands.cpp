#include "Client/commands/desktop/ServiceCommands.h"

#include "weather/MetarDecoder.h"
#include "xEngine/xEngine.h"
#include "xUtil/text/Text.h"

namespace ilumerio {

void ServiceCommands::AddCommands(CommandTable& table) {
    table.Add("STARTNETWORKCHECK", this, &ServiceCommands::StartNetworkCheck);
    table.Add("CANCELNETWORKCHECK", [this](const CommandData&) { m_NetworkCheck.reset(); });

    table.Add("PARSEWEATHER", this, &ServiceCommands::ParseWeather);
    table.Add("STOREWEATHER", [this](const CommandData& data) {
        SayIfNotSaved(m_Engine.GetUserDataConfig().StoreWeather(data["icao"]));
    });

    table.Add("BALANCEINFO", [this](const CommandData& data) {
        m_Engine.RequestBalance(data["header"], data["body"], data["timer"]);
    });
    table.Add("UPDATEMYBALANCE", [this](const CommandData&) { m_Engine.UpdateMyBalance(); });

    const auto tellAll = [this](const CommandData& data) {
        m_Engine.SynchronizeEvent(data["type"], data["action"], data["data"]);
    };
    const auto tellOne = [this](const CommandData& data) {
        m_Engine.SynchronizeEvent2(data["to"], data["type"], data["action"], data["data"]);
    };
    table.Add("SYNCHRONIZEEVENT", tellAll, {"type"});
    table.Add("SYNCHRONIZEEVENT2", tellOne, {"to", "type"});
}

void ServiceCommands::StartNetworkCheck() {
    if (m_NetworkCheck) return;
    if (m_NetworkCheck.emplace().LoadAdapters() && m_NetworkCheck->Start(this)) return;
    m_NetworkCheck.reset();
    Send("MAIN", UiEvent("STOPNETWORKCHECK"));
}

void ServiceCommands::OnNetworkAvailable() {
    m_Context.ui.Post([this] {
        if (!m_NetworkCheck || !m_NetworkCheck->IsNetworkAvailable()) return;
        m_NetworkCheck.reset();
        Send("MAIN", UiEvent("NETWORKAVAILABLE"));
    });
}

void ServiceCommands::ParseWeather(const CommandData& data) {
    int celsius = 0;
    const bool found =
        MetarDecoder::GetTemperature(TextBetween(data.Xml(), "<info>|", "|</info>"), data["icao"], celsius);
    Send("MAIN", UiEvent("WEATHERINFO").Add("icao", data["icao"]).AddFlag("status", found).Add("temp", celsius));
}

}  // namespace ilumerio
