#include "Client/commands/desktop/UpgradeCommands.h"

#include "Client/web/UpgradeDownloader.h"
#include "platform/desktop/Launch.h"
#include "platform/system/Files.h"
#include "xEngine/xEngine.h"
#include "xSSL/Signature.h"
#include "xUtil/text/FormatString.h"

namespace ilumerio {
namespace {

UpgradeSource SignatureOf(UpgradeSource source) {
    source.url.insert(std::min(source.url.find_first_of("?#"), source.url.size()), ".sig");
    return source;
}

}  // namespace

/// One file of an upgrade. Its reports reach the UI thread only while it exists, so that those of a cancelled download
/// cannot be taken for its successor's.
class UpgradeCommands::Download final : public std::enable_shared_from_this<Download>, private UpgradeListener {
public:
    Download(UpgradeCommands& owner, UpgradeSource source)
        : m_Owner(owner), m_Downloader(owner.m_Context.web, std::move(source), *this) {}
    ~Download() override { m_Downloader.Cancel(!m_Keep); }

    void Start() { m_Downloader.Start(); }
    void Keep() { m_Keep = true; }
    bool IsComplete() const { return m_Complete; }
    const std::string& Path() const { return m_Downloader.TargetPath(); }
    std::string Content() const { return ReadFile(Path()).value_or(""); }

private:
    void Report(std::function<void()> report) {
        m_Owner.m_Context.ui.Post([self = weak_from_this(), report = std::move(report)] {
            if (!self.expired()) report();
        });
    }

    void OnUpgradeFailed() override {
        Report([&owner = m_Owner] { owner.Fail(); });
    }

    void OnUpgradeProgress(double percent) override {
        Report([this, percent] {
            if (this == m_Owner.m_Installer.get()) m_Owner.ShowProgress(percent);
        });
    }

    void OnUpgradeComplete(const std::string& /*path*/) override {
        Report([this] {
            m_Complete = true;
            m_Owner.Install();
        });
    }

    UpgradeCommands& m_Owner;
    bool m_Complete = false;
    bool m_Keep = false;
    UpgradeDownloader m_Downloader;
};

void UpgradeCommands::AddCommands(CommandTable& table) {
    table.Add("DOWNLOADUPGRADE", this, &UpgradeCommands::Start, {"url"});
    table.Add("CANCELUPGRADE", this, &UpgradeCommands::Cancel);
    table.Add("UPGRADEFAILED", this, &UpgradeCommands::Fail);
    table.Add("UPGRADECOMPLETE", this, &UpgradeCommands::Install);
}

void UpgradeCommands::Start(const CommandData& data) {
    Cancel();
    ShowProgress(0);
    if (m_Engine.GetServiceConfig().upgradeKey.empty()) return Fail();

    m_StateBefore = m_Windows.GetLoginState();
    m_Windows.SetLoginState(LoginState::Busy);
    const UpgradeSource source{data["url"], data["username"], data["password"]};
    m_Installer = std::make_shared<Download>(*this, source);
    m_Signature = std::make_shared<Download>(*this, SignatureOf(source));
    m_Installer->Start();
    m_Signature->Start();
}

void UpgradeCommands::Install() {
    if (!m_Installer || !m_Installer->IsComplete() || !m_Signature->IsComplete()) return;
    const std::string& key = m_Engine.GetServiceConfig().upgradeKey;
    if (!VerifySignature(m_Installer->Content(), m_Signature->Content(), key) ||
        !StartExecutable(m_Installer->Path())) {
        return Fail();
    }
    m_Installer->Keep();
    m_Installer.reset();
    m_Signature.reset();
    m_Windows.CloseWindow("MAIN");
}

void UpgradeCommands::Fail() {
    Cancel();
    Send("MAIN", UiEvent("UPGRADEFAILED").Add("reason", "Unable to download Upgrade"));
}

void UpgradeCommands::Cancel() {
    if (!m_Installer) return;
    m_Installer.reset();
    m_Signature.reset();
    if (m_Windows.GetLoginState() == LoginState::Busy) m_Windows.SetLoginState(m_StateBefore);
}

void UpgradeCommands::ShowProgress(double percent) const {
    Send("MAIN", UiEvent("UPGRADEPROGRESS").Add("percent", FormatString("%.2f", percent)));
}

}  // namespace ilumerio
