#pragma once

#include "Client/protocol/CommandData.h"
#include "Client/protocol/Envelope.h"
#include "settings/MasterConfig.h"
#include "settings/UserDataConfig.h"

/// Between the settings as they are stored and the words of the preferences screen.
namespace ilumerio {

class MediaDeviceManager;

/// The event "LOADPREFERENCES".
UiEvent LoadPreferencesEvent(const MasterConfig& config, const UserPrefsBlock& preferences,
                             const MediaDeviceManager& devices);

// Of the command "SAVEPREFERENCES".
UserPrefsBlock PreferencesOf(const CommandData& data);
MasterConfigAvSettings DevicesOf(const CommandData& data);
MasterConfigQosSettings QosOf(const CommandData& data);

}  // namespace ilumerio
