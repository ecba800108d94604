#pragma once

#include <string_view>

namespace ilumerio {

/// Calls `visit` with each field of a header value, the empty ones included, without copying any.
template <typename Visit>
void ForEachField(std::string_view text, char separator, Visit visit) {
    for (size_t end; (end = text.find(separator)) != std::string_view::npos; text.remove_prefix(end + 1))
        visit(text.substr(0, end));
    visit(text);
}

}  // namespace ilumerio
