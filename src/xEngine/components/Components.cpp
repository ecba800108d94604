#include "xEngine/components/Components.h"

#include "media/SoundPlayer.h"
#include "xEngine/ports/PortAllocator.h"
#include "xSip/stack/SipStack.h"
#include "xTunnel/TunnelClient.h"
#include "xUtil/Log.h"

namespace ilumerio {

void Components::ReleaseTunnelAndAllocator() {
    if (const auto allocator = portAllocator.Take()) allocator->Shutdown();
    if (const auto client = tunnel.Take()) {
        client->SetListener(nullptr);
        client->Close();
    }
}

// The numbered lines show in a user's log how far a teardown that hangs has come.

void Components::ReleasePlayerAndMonitor() {
    streamPlayer.Take();
    Log(LogModule::Engine, "EXIT CODE: 1");
    networkMonitor.Take();
}

void Components::ReleaseSignallingAndMedia() {
    Log(LogModule::Engine, "EXIT CODE: 2");
    if (const auto stack = sipStack.Take()) stack->Shutdown();
    natSocket.Take();
    Log(LogModule::Engine, "EXIT CODE: 3");
    sbc.Take();
    Log(LogModule::Engine, "EXIT CODE: 4");
    if (const auto player = soundPlayer.Take()) player->StopAll();
    Log(LogModule::Engine, "EXIT CODE: 5");
    audio.Take();
    Log(LogModule::Engine, "EXIT CODE: 6");
    video.Take();
    Log(LogModule::Engine, "EXIT CODE: 7");
    sharing.Take();
    Log(LogModule::Engine, "EXIT CODE: 8");
    activities.Take();
    Log(LogModule::Engine, "EXIT CODE: 9");
}

}  // namespace ilumerio
