/*
 * Looks for a temperature in the input, with its own first zero to four bytes as second argument.
 */
#include "weather/MetarDecoder.h"
#include "xUtil/Bytes.h"

using namespace ilumerio;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(AsText({data, size}));
    int celsius = 0;
    MetarDecoder::GetTemperature(text, text.substr(0, size % 5), celsius);
    return 0;
}
