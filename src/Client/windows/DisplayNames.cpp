#include "Client/windows/DisplayNames.h"

#include "xUtil/text/Text.h"
#include "xUtil/xml/XmlWriter.h"

namespace ilumerio {

void DisplayNames::SetDisplayInfo(const std::vector<std::string>& entries) {
    const std::lock_guard lock(m_NamesMutex);
    for (const std::string& entry : entries) {
        const auto [sipId, rest] = SplitAtFirst(entry, "|");
        if (!sipId.empty()) m_Names[sipId] = rest.empty() ? sipId : SplitAtFirst(rest, "|").first;
    }
}

std::string DisplayNames::GetDisplayName(const std::string& sipId) const {
    const std::lock_guard lock(m_NamesMutex);
    const auto name = m_Names.find(sipId);
    return name == m_Names.end() ? sipId : name->second;
}

void DisplayNames::RemoveDisplayInfo(const std::string& sipId) {
    const std::lock_guard lock(m_NamesMutex);
    if (sipId.empty()) {
        m_Names.clear();
    } else {
        m_Names.erase(sipId);
    }
}

std::string DisplayNames::GetDisplayInfoXml() const {
    const std::lock_guard lock(m_NamesMutex);
    XmlWriter xml;
    for (const auto& [sipId, name] : m_Names)
        xml.Open("D").Element("I", sipId).Element("Y", name).Close();
    return xml.Xml();
}

}  // namespace ilumerio
