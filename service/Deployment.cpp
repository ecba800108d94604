#include "service/Deployment.h"

#include "platform/net/Endpoint.h"
#include "platform/system/Files.h"
#include "platform/system/Random.h"

namespace ilumerio::service {
namespace {

constexpr char kDefaultSipDomain[] = "ilumerio.home";

ServiceConfig ReadOrCreate(const std::string& path) {
    if (!FileExists(path)) {
        return {.sipDomain = kDefaultSipDomain,
                .relayKey = RandomText(ServiceConfig::kKeyLength),
                .mediaKey = RandomText(ServiceConfig::kKeyLength)};
    }
    const auto xml = ReadFile(path);
    if (!xml) throw StartError::FromErrno("read " + path);
    const auto config = ServiceConfig::Parse(*xml);
    if (!config)
        throw StartError(path + " is damaged. Restore it from a client's copy, or remove it to start with new keys.");
    return *config;
}

}  // namespace

ServiceConfig LoadDeployment(const ServiceOptions& options) {
    if (!CreateFolder(options.dataFolder)) throw StartError::FromErrno("create " + options.dataFolder);
    ServiceConfig config = ReadOrCreate(options.dataFolder + ServiceConfig::kFileName);
    config.url = "https://" + Endpoint{options.address, options.webPort}.ToString() + "/";
    if (!options.sipDomain.empty()) config.sipDomain = options.sipDomain;
    return config;
}

void SaveDeployment(const ServiceOptions& options, const ServiceConfig& config) {
    const std::string path = options.dataFolder + ServiceConfig::kFileName;
    if (!WriteFileAtomically(path, config.ToXml(), FileAccess::OwnerOnly)) throw StartError::FromErrno("write " + path);
}

}  // namespace ilumerio::service
