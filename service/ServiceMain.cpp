#include <algorithm>
#include <csignal>
#include <iostream>

#include "service/Deployment.h"
#include "service/relay/Relay.h"
#include "service/tunnel/TunnelServer.h"
#include "service/web/WebService.h"

namespace ilumerio::service {
namespace {

/// Before any thread starts, so that these signals reach only `sigwait`.
sigset_t BlockStopSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    return signals;
}

void Serve(const ServiceOptions& options, const sigset_t& stopSignals) {
    ServiceConfig config = LoadDeployment(options);
    const AddressPolicy policy(options.address, options.thisMachineOnly);
    const Relay relay(policy, config.relayKey);
    const TunnelServer tunnel(policy, options.tunnelPort);
    const WebService web(policy, options);
    config.trustedCertificate = web.Certificate();
    SaveDeployment(options, config);

    std::cout << "ready on " << FormatIPv4(options.address) << " for "
              << (options.thisMachineOnly ? "this machine only" : "the network") << "; clients need "
              << options.dataFolder << ServiceConfig::kFileName << std::endl;
    int signal = 0;
    sigwait(&stopSignals, &signal);
}

}  // namespace
}  // namespace ilumerio::service

int main(int argc, char** argv) {
    using namespace ilumerio::service;
    const std::span<const char* const> arguments(argv + 1, argv + argc);
    if (std::ranges::count(arguments, std::string_view("--help")) > 0) {
        std::cout << ServiceOptions::kUsage;
        return 0;
    }
    std::signal(SIGPIPE, SIG_IGN);
    const sigset_t stopSignals = BlockStopSignals();
    try {
        Serve(ServiceOptions::Parse(arguments), stopSignals);
        return 0;
    } catch (const std::runtime_error& error) {
        std::cerr << "ilumerio-service: " << error.what() << '\n';
        return 1;
    }
}
