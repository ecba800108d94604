#pragma once

#include <algorithm>
#include <string_view>

namespace ilumerio {

/// Calls `visit` with each field of a header value, the empty ones included, without copying any.
template <typename Visit>
void ForEachField(std::string_view text, char separator, Visit visit) {
    for (size_t end; (end = text.find(separator)) != std::string_view::npos; text.remove_prefix(end + 1))
        visit(text.substr(0, end));
    visit(text);
}

/// Calls `visit` with each field that is not empty, in order, and stops at the first for which it returns true: the
/// words of a list separated by blanks, as `Split` gives them without its empty fields and without a string for each.
template <typename Visit>
void ForEachWord(std::string_view text, char separator, Visit visit) {
    while (!text.empty()) {
        const size_t end = std::min(text.find(separator), text.size());
        if (end > 0 && visit(text.substr(0, end))) return;
        text.remove_prefix(std::min(end + 1, text.size()));
    }
}

}  // namespace ilumerio
