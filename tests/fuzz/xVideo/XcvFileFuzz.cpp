// A recorded stream, as the export reads it. Input: the 40 bytes of the header that count, then the frames.

#include <sys/mman.h>

#include "platform/system/FileDescriptor.h"
#include "xVideo/recording/XcvHeader.h"
#include "xVideo/recording/XcvReader.h"

using namespace ilumerio;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr size_t kFields = 40;
    if (size < kFields) return 0;
    Bytes content(data, data + size);
    content.insert(content.begin() + kFields, XcvHeader::kSize - kFields, 0);
    const FileDescriptor file(memfd_create("part", 0));
    file.WriteAll(content);

    XcvReader reader;
    for (reader.Open("/proc/self/fd/" + std::to_string(file.Get()), 1); !reader.IsDone();)
        reader.ReadFrame();
    return 0;
}
