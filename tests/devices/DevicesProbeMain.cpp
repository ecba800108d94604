// The device pages on a test host: devices-probe MICROPHONE SPEAKER. Prints the lists and what is left of the two
// names, sets their volumes, and runs the meter until the input ends.

#include <iostream>

#include "devices/ConfiguredDevices.h"
#include "devices/MediaDeviceManager.h"

using namespace ilumerio;

int main(int, char** argv) {
    struct : MicLevelListener {
        void OnMicLevel(int level) override { std::cout << "level " << level << std::endl; }
    } printer;
    std::string microphone = argv[1], speaker = argv[2], camera;
    MediaDeviceManager manager(&printer, nullptr);
    manager.EnumerateDevices(false);
    for (const DeviceListXml& list : {manager.GetDevicesXml(microphone, SoundDirection::Capture),
                                      manager.GetDevicesXml("", SoundDirection::Playback)}) {
        std::cout << list.xml << " current " << list.current << std::endl;
    }
    manager.SelectDevice(microphone);
    manager.SelectDevice(speaker);
    manager.SetMicVolume(100);
    manager.SetSpeakerVolume(50);

    const bool changed = CheckConfiguredDevices(microphone, speaker, camera);
    std::cout << "checked " << changed << " [" << microphone << "] [" << speaker << "]" << std::endl;
    manager.StartMicrophoneTest();
    std::cin.get();
}
