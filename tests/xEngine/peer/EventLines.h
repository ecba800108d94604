#pragma once

#include <string>

#include "xUtil/EngineEvent.h"

namespace ilumerio::test {

/// An event for the UI as a word and its fields, separated by tabs: "presence<TAB>bob<TAB>Online".
std::string LineOf(const EngineEvent& event);

}  // namespace ilumerio::test
