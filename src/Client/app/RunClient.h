#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ilumerio {

class Frontend;

/// How a test program differs from the client.
struct ClientVariant {
    /// Called once the event loop can be used. What it gives, unless that is null, replaces the QML screens.
    std::function<std::unique_ptr<Frontend>()> start;
};

/// The whole life of the process, on its main thread. `arguments` start with the program's name.
/// Returns the exit status.
int RunClient(const std::vector<std::string>& arguments, const ClientVariant& variant = {});

/// Ends the process with `status` once `RunClient` has returned. As the process exits, Qt waits for its proxy lookup
/// thread, which a proxy script's server that never answers holds for good: a client that has shut down would then
/// never end. While a lookup is still under way, the process ends without its exit handlers, its output written out.
[[noreturn]] void EndProcess(int status);

}  // namespace ilumerio
