#pragma once

#include <string>

namespace ilumerio {

/// Empties each name that no device has any more. True when one was emptied, or when there is no sound at all.
bool CheckConfiguredDevices(std::string& microphone, std::string& speaker, std::string& camera);

}  // namespace ilumerio
