#pragma once

#include <string>

namespace ilumerio {

/// The files of one export. The names are without extension, and all lie in `folder`.
struct RecordingExportJob {
    std::string folder;       ///< Ends in "/".
    std::string outputName;   ///< ".wmv".
    std::string audioName;    ///< ".wav".
    std::string partsName;    ///< "_00.xcv", "_01.xcv" and so on.
    std::string profileName;  ///< ".prx".
    int partCount = 2;        ///< 1 to 4.
};

/// Writes the ".prx" profile that exports use.
bool SaveRecordingProfile(const std::string& path);

/// Re-encodes a recorded call into one file, on the caller's thread. True only when that file is whole, and all of the
/// recording was read: a read error or damage that hides the rest of a part fails it, so that the originals are kept.
bool ExportCallRecording(const RecordingExportJob& job);

}  // namespace ilumerio
