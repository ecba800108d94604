/*
 * Writes the input as four settings files in a fresh folder, points UserDataConfig and
 * MasterConfig at them, and aborts if a master configuration that loaded cannot be saved and
 * loaded again.
 */
#include <fstream>

#include "settings/MasterConfig.h"
#include "settings/UserDataConfig.h"
#include "tests/support/TempFolder.h"

using namespace ilumerio;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const test::TempFolder folder;
    for (const char* name : {"iLumerio.cfg", "ann.config", "ann.weather", "ann.ringtone"})
        std::ofstream(folder.Path(name)) << std::string_view(reinterpret_cast<const char*>(data), size);

    UserDataConfig(folder.Path()).SetUser("ann");
    MasterConfig config(folder.Path());
    if (config.Load() && !(config.Save() && MasterConfig(folder.Path()).Load())) std::abort();
    return 0;
}
