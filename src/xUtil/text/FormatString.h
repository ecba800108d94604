#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace ilumerio {

/// One "%..." of a format.
struct Conversion {
    char letter = '\0';  ///< '\0' at the end of the format; 'l' for an "%l" that is not "%ld".
    char fill = ' ';
    size_t width = 0;  ///< For "%.Nf", the number of decimals.

    constexpr bool TakesArgument() const { return std::string_view("duxXcspf").find(letter) != std::string_view::npos; }

    /// Consumes the characters that follow a "%".
    static constexpr Conversion Read(std::string_view& rest) {
        Conversion conversion;
        if (rest.starts_with("ld")) rest.remove_prefix(1);
        if (rest.starts_with('0')) conversion.fill = '0';
        if (rest.starts_with('0') || rest.starts_with('.')) rest.remove_prefix(1);
        for (; !rest.empty() && rest[0] >= '0' && rest[0] <= '9'; rest.remove_prefix(1)) {
            conversion.width = conversion.width * 10 + static_cast<size_t>(rest[0] - '0');
        }
        if (!rest.empty()) {
            conversion.letter = rest[0];
            rest.remove_prefix(1);
        }
        return conversion;
    }
};

/// A format known at compile time. It does not compile when its conversions and `Arguments` differ in number.
template <size_t Arguments>
struct CheckedFormat {
    template <std::convertible_to<std::string_view> Text>
    consteval CheckedFormat(const Text& format) : text(format) {
        size_t count = 0;
        for (std::string_view rest = text; rest.find('%') != std::string_view::npos;) {
            rest.remove_prefix(rest.find('%') + 1);
            if (Conversion::Read(rest).TakesArgument()) ++count;
        }
        if (count != Arguments) throw "the format's conversions do not match its arguments";
    }

    std::string_view text;
};

/// A number, enumerator, pointer or text on its way into a format. It does not own a text.
struct FormatArgument {
    template <typename T>
    FormatArgument(const T& argument) {
        if constexpr (std::is_convertible_v<const T&, std::string_view>) {
            value = std::string_view(argument);
        } else if constexpr (std::is_floating_point_v<T>) {
            value = static_cast<double>(argument);
        } else if constexpr (std::is_pointer_v<T>) {
            value = reinterpret_cast<int64_t>(argument);
        } else if constexpr (sizeof(T) <= sizeof(int32_t)) {
            value = static_cast<int32_t>(argument);
        } else {
            value = static_cast<int64_t>(argument);
        }
    }

    std::variant<int32_t, int64_t, double, std::string_view> value;
};

/// The formatter behind `FormatString`; call it directly only for a format chosen at run time.
class StringFormatter {
public:
    static std::string Format(std::string_view format, std::initializer_list<FormatArgument> arguments);
    static void AppendTo(std::string& output, std::string_view format, std::initializer_list<FormatArgument> arguments);

private:
    explicit StringFormatter(std::string& output) : m_Output(output) {}

    void Put(Conversion conversion, const FormatArgument& argument);
    void PutInteger(Conversion conversion, int64_t value, uint64_t bits);
    void PutUnsigned(Conversion conversion, uint64_t value);
    void PutSigned(Conversion conversion, int64_t value);
    void PutFraction(size_t decimals, double value);

    std::string& m_Output;
};

/// Formats with %d, %ld, %u, %x, %X, %c, %s, %p, %.Nf and %%, an optional "0" and a width. It is not printf:
/// "%u" is signed like "%d", "%.2f" truncates, a minus sign goes before the fill, and "%lu" is copied as text.
/// 64-bit numbers are written whole, except by "%p". The locale plays no part.
template <typename... Arguments>
std::string FormatString(CheckedFormat<sizeof...(Arguments)> format, const Arguments&... arguments) {
    return StringFormatter::Format(format.text, {FormatArgument(arguments)...});
}

/// As `FormatString`, at the end of `output`. No argument may view `output` itself, which moves as it grows.
template <typename... Arguments>
void AppendFormatted(std::string& output, CheckedFormat<sizeof...(Arguments)> format, const Arguments&... arguments) {
    StringFormatter::AppendTo(output, format.text, {FormatArgument(arguments)...});
}

/// "%08X".
std::string FormatHex8(uint32_t value);

/// "2011/02/05 09:03:07".
std::string FormatLocalTime();

}  // namespace ilumerio
