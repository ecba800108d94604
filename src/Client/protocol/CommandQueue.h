#pragma once

#include <string>

#include "Client/protocol/Envelope.h"

namespace ilumerio {

/// The way to the command handler.
class CommandQueue {
public:
    virtual ~CommandQueue() = default;

    /// Any thread may call. The command runs on the UI thread, after everything that already waits there.
    /// One with an empty name or XML is dropped.
    virtual void PostCommand(const std::string& name, const std::string& xml) = 0;

    void Queue(const Envelope& command) { PostCommand(command.Name(), command.Xml()); }
};

}  // namespace ilumerio
