/*
 * Turns the service's XML settings into a ServiceConfig and back. Parse and ToXml walk the same
 * table of fields, so an entry added there is both read and written. Load hands the first file it
 * finds to Parse.
 */
#include "settings/ServiceConfig.h"

#include "platform/system/Files.h"
#include "platform/system/Folders.h"
#include "xUtil/text/Text.h"
#include "xUtil/xml/XmlDocument.h"
#include "xUtil/xml/XmlWriter.h"

namespace ilumerio {
namespace {

struct Field {
    std::string_view element;
    std::string ServiceConfig::*member;
    bool required;
};

constexpr Field kFields[] = {
    {"Url", &ServiceConfig::url, true},
    {"SipDomain", &ServiceConfig::sipDomain, true},
    {"RelayKey", &ServiceConfig::relayKey, true},
    {"MediaKey", &ServiceConfig::mediaKey, true},
    {"TrustedCertificate", &ServiceConfig::trustedCertificate, false},
    {"UpgradeKey", &ServiceConfig::upgradeKey, false},
};

}  // namespace

std::optional<ServiceConfig> ServiceConfig::Parse(std::string_view xml) {
    // PEM needs its line breaks.
    const auto document = XmlDocument::Parse(xml, XmlDocument::WhiteSpace::Preserve);
    if (!document || document->Root().Name() != "Service") return std::nullopt;
    ServiceConfig config;
    for (const Field& field : kFields) {
        std::string& value = config.*field.member;
        value = document->Root().ChildText(field.element);
        // The preserved white space includes blanks and line breaks around a value, which are not
        // part of it. A required value of blanks alone becomes empty here and so counts as
        // missing.
        Trim(value);
        if (field.required && value.empty()) return std::nullopt;
    }
    return config;
}

std::optional<ServiceConfig> ServiceConfig::Load() {
    for (const std::string& folder : {GetUserFolder(), GetInstallFolder()}) {
        // The first file found decides: a malformed one in the user's folder gives an empty
        // result, and the install folder is not tried.
        if (const auto xml = ReadFile(folder + kFileName)) return Parse(*xml);
    }
    return std::nullopt;
}

std::string ServiceConfig::ToXml() const {
    XmlWriter writer;
    writer.Open("Service").Raw("\n");
    for (const Field& field : kFields)
        writer.Raw("  ").Element(field.element, this->*field.member).Raw("\n");
    return writer.Close().Raw("\n").Xml();
}

}  // namespace ilumerio
