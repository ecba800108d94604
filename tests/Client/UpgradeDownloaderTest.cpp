#include <gtest/gtest.h>

#include <atomic>

#include "Client/web/UpgradeDownloader.h"
#include "Client/web/WebAccess.h"
#include "platform/system/Files.h"
#include "tests/support/EventLoop.h"
#include "tests/support/ProxyScript.h"
#include "tests/support/Waiting.h"

namespace ilumerio {
namespace {

class Untold : public UpgradeListener {
public:
    void OnUpgradeFailed() override { ADD_FAILURE() << "failed after the cancel"; }
    void OnUpgradeProgress(double) override { ADD_FAILURE() << "progress before any server answered"; }
    void OnUpgradeComplete(const std::string&) override { ADD_FAILURE() << "complete after the cancel"; }
};

// Lets the lookup that the script holds end, so that no thread is still inside the system's lookup as the tests end.
void EndLookups(test::StalledProxyScript& script) {
    script.Answer();
    EXPECT_TRUE(test::Eventually([] { return !WebAccess::LookingUp(); }));
}

// The user cancels while the system's proxy script has not come: the cancel, on the window's thread, must not wait
// for it.
TEST(UpgradeDownloader, ACancelDoesNotWaitForAStalledProxyScript) {
    test::StalledProxyScript script;
    const test::EventLoop loop;
    const WebAccess web("");
    Untold listener;

    UpgradeDownloader download(web, {.url = "http://0.0.0.0:1/setup.exe"}, listener);
    download.Start();
    ASSERT_TRUE(test::Eventually([&script] { return script.Asked(); }));
    download.Cancel(true);
    EXPECT_FALSE(script.Answered()) << "the cancel waited for the proxy script";
    EXPECT_FALSE(FileExists(download.TargetPath()));
    EndLookups(script);
}

class FailureRecorder : public Untold {
public:
    void OnUpgradeFailed() override { failed = true; }
    std::atomic<bool> failed = false;
};

// A download told to go direct looks no proxy up, so a stalled script does not hold it.
TEST(UpgradeDownloader, ADirectDownloadAsksForNoProxyScript) {
    test::StalledProxyScript script;
    const test::EventLoop loop;
    const WebAccess web("");
    FailureRecorder listener;

    UpgradeDownloader download(web, {.url = "http://0.0.0.0:1/setup.exe", .direct = true}, listener);
    download.Start();
    EXPECT_TRUE(test::Eventually([&listener] { return listener.failed.load(); }));
    EXPECT_FALSE(script.Asked());
}

}  // namespace
}  // namespace ilumerio
