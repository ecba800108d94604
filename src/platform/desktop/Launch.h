#pragma once

#include <string>

/// Starting other programs. No shell is involved, and they inherit no descriptor but the standard error.
namespace ilumerio {

enum class OpenResult { Opened, NotFound, Denied, NoProgram, Failed };

/// Opens a local file in the program that the desktop has for its type. Returns once that program has been started.
OpenResult OpenWithItsProgram(const std::string& path);

/// Opens an "http" or "https" address in the desktop's browser. Returns once the browser has been started.
OpenResult OpenInBrowser(const std::string& url);

/// Marks the file executable and starts it, to outlive this process.
bool StartExecutable(const std::string& path);

}  // namespace ilumerio
