#pragma once

#include <chrono>

namespace ilumerio {

/// How long ago the user last touched the keyboard or the mouse. Zero when the display cannot tell.
std::chrono::milliseconds GetIdleTime();

}  // namespace ilumerio
