#pragma once

#include <string>

namespace ilumerio {
class xEngine;
}

namespace ilumerio::test {

/// Runs "COMMAND<TAB>name=value<TAB>...", as the command handler would. Throws for an unknown command.
void RunCommand(xEngine& engine, const std::string& line);

}  // namespace ilumerio::test
