// One tunnel channel on a test host:
//   tunnel-peer SERVER PORT APP-ADDRESS APP-PORT DESTINATION DESTINATION-PORT [TRUSTED-CERTIFICATE]
// It prints each report with the tunnel's UDP port, until the tunnel breaks.

#include <iostream>

#include "platform/system/Files.h"
#include "tests/xTunnel/TunnelReports.h"
#include "xTunnel/TunnelClient.h"
#include "xUtil/text/Text.h"

int main(int argc, char** argv) {
    using namespace ilumerio;
    const std::vector<std::string> words(argv + 1, argv + argc);
    TunnelParams params{.serverHost = words.at(0), .serverPort = ToInt(words.at(1)), .localUdpPort = 10000};
    if (words.size() > 6) params.tls = {.method = "TLSV1", .trustedCertificate = ReadFile(words[6]).value()};

    test::TunnelReports reports;
    TunnelClient client(params, &reports);
    client.Start();
    client.CreateVirtualConnection(words.at(2), ToInt(words.at(3)), "channel");
    client.SetDestination(0, words.at(4), ToInt(words.at(5)));
    for (std::string report; report != "error" && report != "failed";) {
        report = reports.Next(std::chrono::hours(1)).value();
        std::cout << report << " at " << client.GetLocalUdpPort() << std::endl;
    }
}
