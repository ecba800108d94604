#pragma once

#include <string>

#include "http/ResponseParser.h"
#include "platform/system/FileDescriptor.h"

namespace ilumerio {

/// Appends a response's body to a file as it arrives, decoded when its Content-Encoding is base64.
class BodyFile {
public:
    BodyFile(const std::string& path, const ResponseHead& head);

    /// Takes from `body` what can be written; with `last`, all of it. False when the file cannot be written.
    bool WriteBody(std::string& body, bool last);

private:
    FileDescriptor m_File;
    bool m_Base64;
};

}  // namespace ilumerio
