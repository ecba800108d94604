#pragma once

#include <cstdint>
#include <span>
#include <string>

/// The system's strong random source, fit for keys.
namespace ilumerio {

void FillRandom(std::span<uint8_t> bytes);
uint32_t RandomUInt32();

/// `length` ASCII letters and digits.
std::string RandomText(size_t length);

}  // namespace ilumerio
