/*
 * Turns each callback of the tunnel listener into one line of text and pushes it into the inbox,
 * from which a test takes the lines with Next or Drain. Refused requests keep their channel
 * numbers, so half a pair reads "refused call.0=6 call.1=0".
 */
#pragma once

#include "tests/support/Waiting.h"
#include "xTunnel/TunnelListener.h"
#include "xUtil/text/FormatString.h"

namespace ilumerio::test {

/// What a tunnel client reports, as lines.
struct TunnelReports : TunnelListener, Inbox<std::string> {
    void OnTunnelEstablished() override { Push("established"); }
    void OnTunnelFailed() override { Push("failed"); }
    void OnTunnelError() override { Push("error"); }
    void OnChannelCreated(const std::string& key, bool ok, uint16_t channel) override {
        Push(FormatString("%s %s=%d", ok ? "created" : "refused", key, channel));
    }
    void OnChannelPairCreated(bool ok, const std::string& firstKey, uint16_t firstChannel, const std::string& secondKey,
                              uint16_t secondChannel) override {
        Push(FormatString("%s %s=%d %s=%d", ok ? "created" : "refused", firstKey, firstChannel, secondKey,
                          secondChannel));
    }
    // Here a false `ok` means that there was no such channel to close.
    void OnChannelClosed(uint16_t channel, bool ok) override {
        Push(FormatString("%s %d", ok ? "closed" : "not open", channel));
    }
};

}  // namespace ilumerio::test
