#pragma once

#include "Client/protocol/CommandData.h"
#include "Client/protocol/Envelope.h"
#include "settings/MasterConfig.h"
#include "settings/UserDataConfig.h"

/// Between the settings as they are stored and the words of the preferences screen.
namespace ilumerio {

class MediaDeviceManager;

/// Percent: the saved volumes, else the system's levels of the devices shown.
struct ShownVolumes {
    std::string speaker;
    std::string microphone;
};

ShownVolumes ShownVolumesOf(const MasterConfigAvSettings& av, const MediaDeviceManager& devices);

/// The event "LOADPREFERENCES".
UiEvent LoadPreferencesEvent(const MasterConfig& config, const UserPrefsBlock& preferences,
                             const MediaDeviceManager& devices, const ShownVolumes& volumes);

// Of the command "SAVEPREFERENCES".
UserPrefsBlock PreferencesOf(const CommandData& data);

/// A volume that was never saved, and comes back as it was shown, stays unsaved: the user did not choose it.
MasterConfigAvSettings DevicesOf(const CommandData& data, const MasterConfigAvSettings& saved,
                                 const ShownVolumes& shown);
MasterConfigQosSettings QosOf(const CommandData& data);

}  // namespace ilumerio
