#include <gtest/gtest.h>

#include "model/ViewerSurface.h"
#include "sharing/DesktopShareController.h"
#include "tests/support/Waiting.h"

namespace ilumerio {
namespace {

constexpr const char* kKey = "share";

/// An engine whose queue fails as the test's own thread reports the end.
struct FailingSink : ChannelEventSink {
    void OnChannelEvent(const std::string&, ChannelEventCode code) override {
        reports.Push(code);
        if (code == ChannelEventCode::ShareEnded && std::this_thread::get_id() == testThread) {
            throw std::runtime_error("no room");
        }
    }

    const std::thread::id testThread = std::this_thread::get_id();
    test::Inbox<ChannelEventCode> reports;
};

struct Surface : ViewerSurface {
    explicit Surface(bool& gone) : m_Gone(gone) {}
    ~Surface() override { m_Gone = true; }

    void Resized(int, int) override {}
    void Invalidate(int, int, int, int) override {}
    void UpdateComplete() override {}
    void SetClipboard(const std::string&) override {}
    void Bell() override {}

    bool& m_Gone;
};

CallRecord CallOf(bool incoming, int localPort, int remotePort, bool desktop) {
    CallRecord call{.Incoming = incoming};
    call.A = {.LocalAddress = "127.0.0.1",
              .LocalPort = localPort,
              .RemoteAddress = "127.0.0.1",
              .RemotePort = remotePort,
              .Channel = 1};
    call.Collab.DesktopShare = desktop;
    return call;
}

TEST(DesktopShareController, AStopTakesEveryStepWhateverOneOfThemThrows) {
    bool viewerGone = false;
    ViewerSurface::provider = [&](WindowHandle, std::shared_ptr<ViewerControl>) {
        return std::make_unique<Surface>(viewerGone);
    };
    FailingSink sink;
    const auto controller = DesktopShareController::Create(sink);
    // The sharing side of a desktop, and under the same key a viewer that waits for a sharer that never answers.
    controller->StartDesktopShareSession(kKey, CallOf(true, 5001, 6001, true));
    controller->StartAppShareSession(kKey, CallOf(true, 6002, 7002, false));
    EXPECT_EQ(sink.reports.Next(), ChannelEventCode::ShareStarted);
    EXPECT_EQ(sink.reports.Next(), ChannelEventCode::ViewerCreated);

    EXPECT_NO_THROW(controller->StopSession(kKey, 0, true));
    EXPECT_EQ(sink.reports.Next(), ChannelEventCode::ShareEnded);
    EXPECT_TRUE(viewerGone);

    // The stopped side has gone: a new start serves afresh.
    controller->StartDesktopShareSession(kKey, CallOf(true, 5001, 6001, true));
    EXPECT_EQ(sink.reports.Next(), ChannelEventCode::ShareStarted);
    ViewerSurface::provider = nullptr;
}

}  // namespace
}  // namespace ilumerio
