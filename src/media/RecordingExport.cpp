#include "media/RecordingExport.h"

#include "media/recording/MultiPartXcvReader.h"
#include "media/recording/WavFrameReader.h"
#include "media/recording/WmvProfile.h"
#include "platform/system/Files.h"
#include "xUtil/Log.h"
#include "xVideo/recording/XcvHeader.h"

namespace ilumerio {
namespace {

constexpr int kTicksPerSecond = 1000;
constexpr int kMaxParts = 4;

/// A single part is the received video.
std::vector<std::string> PartPaths(const RecordingExportJob& job) {
    const std::string base = job.folder + job.partsName;
    if (job.partCount == 1) return {XcvPartPath(base, 1)};
    std::vector<std::string> paths;
    for (int part = 0; part < job.partCount && job.partCount <= kMaxParts; ++part)
        paths.push_back(XcvPartPath(base, part));
    return paths;
}

std::span<const int16_t> SamplesOf(const graph::Sample& frame) {
    return {reinterpret_cast<const int16_t*>(frame.Data().data()), frame.Data().size() / sizeof(int16_t)};
}

bool Fail(const char* reason) {
    Log(LogModule::Video, "ExportCallRecording -- %s", reason);
    return false;
}

}  // namespace

bool SaveRecordingProfile(const std::string& path) {
    return WriteFileAtomically(path, WmvProfile::Encode({.size = {320, 240},
                                                         .pictureRate = 30,
                                                         .secondsPerKeyFrame = 8,
                                                         .videoBitRate = 100'000,
                                                         .audioBitRate = 32'000}));
}

bool ExportCallRecording(const RecordingExportJob& job) {
    WavFrameReader sound;
    MultiPartXcvReader pictures;
    if (!sound.Open(job.folder + job.audioName + ".wav", kTicksPerSecond) ||
        !pictures.Open(PartPaths(job), kTicksPerSecond)) {
        return Fail("Unable to open the recording");
    }
    const auto encoding = WmvProfile::Decode(ReadFile(job.folder + job.profileName + ".prx").value_or(""));
    if (!encoding) return Fail("Unable to read profile file");
    graph::FileSink file;
    if (!file.Open(job.folder + job.outputName + ".wmv", *encoding, pictures.GetFormat(), sound.GetFormat())) {
        return Fail("Unable to Initialize Writing");
    }

    while (!sound.IsDone() || !pictures.IsDone()) {
        // What could not be read would be lost with the originals.
        if (sound.Failed() || pictures.Failed()) return Fail("Unable to read the recording");
        if (const auto frame = sound.ReadFrame(); frame && !file.WriteAudio(SamplesOf(*frame)))
            return Fail("Unable to Write Audio Frame");
        if (const auto frame = pictures.ReadFrame(); frame && !file.WriteVideo(*frame))
            return Fail("Unable to Write Frame");
    }
    if (sound.Failed() || pictures.Failed()) return Fail("Unable to read the recording");
    return file.Finish() || Fail("Unable to finish the file");
}

}  // namespace ilumerio
