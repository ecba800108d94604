#include "xUtil/text/FormatString.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "platform/system/Clock.h"
#include "xUtil/text/Text.h"

namespace ilumerio {

std::string StringFormatter::Format(std::string_view format, std::initializer_list<FormatArgument> arguments) {
    std::string output;
    AppendTo(output, format, arguments);
    return output;
}

void StringFormatter::AppendTo(std::string& output, std::string_view format,
                               std::initializer_list<FormatArgument> arguments) {
    StringFormatter formatter(output);
    output.reserve(output.size() + format.size() + 16 * arguments.size());
    const FormatArgument* next = arguments.begin();
    for (size_t percent; (percent = format.find('%')) != std::string_view::npos;) {
        output += format.substr(0, percent);
        format.remove_prefix(percent + 1);
        const Conversion conversion = Conversion::Read(format);
        if (conversion.letter == '%') {
            output += '%';
        } else if (conversion.letter == 'l') {
            output += "%l";
        } else if (conversion.TakesArgument() && next != arguments.end()) {
            formatter.Put(conversion, *next++);
        }
    }
    output += format;
}

void StringFormatter::Put(Conversion conversion, const FormatArgument& argument) {
    if (const auto* text = std::get_if<std::string_view>(&argument.value)) {
        m_Output += *text;
    } else if (const auto* narrow = std::get_if<int32_t>(&argument.value)) {
        PutInteger(conversion, *narrow, static_cast<uint32_t>(*narrow));
    } else if (const auto* wide = std::get_if<int64_t>(&argument.value)) {
        PutInteger(conversion, *wide, static_cast<uint64_t>(*wide));
    } else {
        PutFraction(conversion.letter == 'f' ? conversion.width : 0, std::get<double>(argument.value));
    }
}

void StringFormatter::PutInteger(Conversion conversion, int64_t value, uint64_t bits) {
    switch (conversion.letter) {
    case 'x':
    case 'X':
        return PutUnsigned(conversion, bits);
    case 'p':
        return PutUnsigned({.letter = 'x', .fill = '0', .width = 8}, static_cast<uint32_t>(bits));
    case 'c':
        if (static_cast<char>(bits) != '\0') m_Output += static_cast<char>(bits);
        return;
    case 'f':
        return PutFraction(conversion.width, static_cast<double>(value));
    default:
        return PutSigned(conversion, value);
    }
}

void StringFormatter::PutUnsigned(Conversion conversion, uint64_t value) {
    const int base = conversion.letter == 'x' || conversion.letter == 'X' ? 16 : 10;
    std::array<char, 20> buffer;
    const std::string_view digits(buffer.data(), std::to_chars(buffer.begin(), buffer.end(), value, base).ptr);
    if (conversion.width > digits.size()) m_Output.append(conversion.width - digits.size(), conversion.fill);
    if (conversion.letter == 'X') {
        m_Output += ToUpper(digits);
    } else {
        m_Output += digits;
    }
}

void StringFormatter::PutSigned(Conversion conversion, int64_t value) {
    if (value < 0) m_Output += '-';
    const auto bits = static_cast<uint64_t>(value);
    PutUnsigned(conversion, value < 0 ? 0 - bits : bits);
}

void StringFormatter::PutFraction(size_t decimals, double value) {
    // The shortest text that reads back as `value` is cut, so that 0.29 gives "0.29" and not "0.28".
    std::array<char, 400> buffer;
    const char* end = std::to_chars(buffer.begin(), buffer.end(), value, std::chars_format::fixed).ptr;
    auto [whole, fraction] = SplitAtFirst({buffer.data(), end}, ".");
    m_Output += whole;
    if (decimals == 0) return;
    fraction.resize(decimals, '0');
    m_Output += '.' + fraction;
}

std::string FormatHex8(uint32_t value) {
    return FormatString("%08X", value);
}

std::string FormatLocalTime() {
    const LocalTime now = LocalTime::Now();
    return FormatString("%04d/%02d/%02d %02d:%02d:%02d", now.year, now.month, now.day, now.hour, now.minute,
                        now.second);
}

}  // namespace ilumerio
