#include "xEngine/signin/PeerValues.h"

#include "xUtil/text/Text.h"

namespace ilumerio {

std::string ValueOf(const NameValues& data, const std::string& name) {
    const auto found = data.find(name);
    return found == data.end() ? "" : found->second;
}

PeerValues PeerValues::Read(const NameValues& data, const std::string& prefix) {
    const auto value = [&](const char* name) { return ValueOf(data, prefix + name); };
    return {.sipId = value("SIPID"),
            .aid = value("AID"),
            .network = {.privateAddress = value("IP"),
                        .privatePort = ToInt(value("PORT")),
                        .publicAddress = value("NATIP"),
                        .publicPort = ToInt(value("NATPORT")),
                        .natType = ToInt(value("NATTYPE"))}};
}

}  // namespace ilumerio
