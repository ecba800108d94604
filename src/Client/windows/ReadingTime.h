#pragma once

#include <QString>
#include <chrono>

namespace ilumerio {

/// How long a notice that goes by itself stays: time to see it and read it at an easy pace, but never so little
/// that a short one flashes by, nor so long that one lingers.
std::chrono::milliseconds ReadingTime(const QString& text);

}  // namespace ilumerio
