/*
 * Loads the input as a picture file, once at its own size and once with a callback that chooses
 * the size.
 */
#include "platform/imaging/Picture.h"
#include "platform/system/Files.h"
#include "tests/support/TempFolder.h"

using namespace ilumerio;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const test::TempFolder folder;
    const std::string path = folder.Path("picture");
    OpenFile(path, OpenMode::Overwrite).WriteAll({data, size});
    // The limit on pixels keeps the time for one input short.
    if (const auto picture = LoadPicture(path); picture && picture->pixels.size() < 100'000) Resample(*picture, 16, 12);
    // Adding 1 keeps both sides above 0: 100 by 50 becomes 12 by 8.
    LoadPicture(path, [](int width, int height) { return std::pair(width / 9 + 1, height / 7 + 1); });
    return 0;
}
