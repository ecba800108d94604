#include <gtest/gtest.h>

#include <cstdlib>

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

// The user cancels while the system's proxy script has not come: the cancel, on the window's thread, must not wait
// for it.
TEST(UpgradeDownloader, ACancelDoesNotWaitForAStalledProxyScript) {
    test::StalledProxyScript script;
    ASSERT_EQ(setenv("http_proxy", ("pac+" + script.Url()).c_str(), 1), 0);
    const test::EventLoop loop;
    const WebAccess web("");
    Untold listener;

    UpgradeDownloader download(web, {.url = "http://0.0.0.0:1/setup.exe"}, listener);
    download.Start();
    ASSERT_TRUE(test::Eventually([&script] { return script.Asked(); }));
    download.Cancel(true);
    EXPECT_FALSE(script.Answered()) << "the cancel waited for the proxy script";
    EXPECT_FALSE(FileExists(download.TargetPath()));
}

}  // namespace
}  // namespace ilumerio
