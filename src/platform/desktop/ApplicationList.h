#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace ilumerio {

/// The windows that the user may share: those of other programs that are showing and have a title.
class ApplicationList {
public:
    struct Entry {
        std::string program;  ///< The name of the executable, without its folder.
        std::string title;
    };

    /// False without a display. Without a window manager the list is empty.
    bool Refresh();

    /// By X window id.
    const std::map<uint32_t, Entry>& Windows() const { return m_Windows; }

private:
    std::map<uint32_t, Entry> m_Windows;
};

}  // namespace ilumerio
