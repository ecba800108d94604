#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ilumerio {

/// A number written in decimal, held where it is made: `text += Decimal(port)` costs no format and no allocation.
class Decimal {
public:
    explicit Decimal(int64_t number)
        : m_Size(static_cast<size_t>(std::to_chars(m_Digits, m_Digits + sizeof m_Digits, number).ptr - m_Digits)) {}

    operator std::string_view() const { return {m_Digits, m_Size}; }

private:
    char m_Digits[20];  ///< The longest is INT64_MIN's, a sign and 19 digits.
    size_t m_Size;
};

}  // namespace ilumerio
