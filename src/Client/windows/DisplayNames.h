#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace ilumerio {

/// The names under which contacts are shown. Any thread may call.
class DisplayNames {
public:
    /// Each entry is "id", "id|name" or "id|name|alias". Nothing shows an alias, so it is not kept.
    void SetDisplayInfo(const std::vector<std::string>& entries);

    /// The id itself when no name is known.
    std::string GetDisplayName(const std::string& sipId) const;

    /// With an empty id, of everybody.
    void RemoveDisplayInfo(const std::string& sipId);

    /// "<D><I>id</I><Y>name</Y></D>" for each name, in the order of the ids.
    std::string GetDisplayInfoXml() const;

private:
    mutable std::mutex m_NamesMutex;
    std::map<std::string, std::string> m_Names;
};

}  // namespace ilumerio
