#include "Client/protocol/Secrets.h"

#include "xUtil/text/Text.h"

namespace ilumerio {
namespace {

bool IsSecret(std::string_view element) {
    const std::string name = ToLower(element);
    return name == "pwd" || Contains(name, "password") || name == "aid" || EndsWith(name, "_aid") || name == "sid" ||
           name == "newsid";
}

std::string_view OriginOf(std::string_view url) {
    const size_t host = url.find("//");
    return host == std::string_view::npos ? std::string_view() : url.substr(0, url.find('/', host + 2));
}

}  // namespace

std::string HideSecrets(std::string_view xml) {
    const bool namesWebService = Contains(xml, "<command>WS_URL</command>");
    std::string shown;
    for (;;) {
        const size_t start = xml.find('<');
        const size_t end = xml.find('>', start);
        if (end == std::string_view::npos) return shown.append(xml);

        const std::string_view tag = xml.substr(start + 1, end - start - 1);
        const std::string name(tag.substr(0, tag.find_first_of(" \t\r\n/")));
        shown.append(xml.substr(0, end + 1));
        xml.remove_prefix(end + 1);

        const bool serviceUrl = namesWebService && name == "url";
        if (tag.ends_with('/') || !(serviceUrl || IsSecret(name))) continue;
        const std::string_view content = xml.substr(0, xml.find("</" + name));
        if (serviceUrl) shown.append(OriginOf(content));
        xml.remove_prefix(content.size());
    }
}

}  // namespace ilumerio
