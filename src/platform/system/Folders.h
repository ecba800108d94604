#pragma once

#include <string>

/// Where things are kept. Every result ends in "/". The user's folders follow `HOME` and are created when missing.
namespace ilumerio {

inline constexpr char kApplicationName[] = "iLumerio";

/// The XDG documents folder, else "$HOME/Documents/".
std::string GetDocumentsFolder();

/// "iLumerio/" in the documents folder: settings, keys, log, recordings and received files.
std::string GetUserFolder();

/// "Temp/" in the documents folder.
std::string GetTempFolder();

/// The folder that holds "UI" and "Tones": "../share/ilumerio/" as seen from the executable.
std::string GetInstallFolder();

}  // namespace ilumerio
