#include "xEngine/xEngine.h"

#include "platform/system/Folders.h"
#include "xEngine/components/NetworkAdapter.h"
#include "xEngine/components/StackAdapter.h"
#include "xUtil/Log.h"
#include "xUtil/text/Text.h"

namespace ilumerio {
namespace {

std::string WithoutTrailingSeparator(std::string folder) {
    TrimRight(folder, "/");
    return folder;
}

}  // namespace

xEngine::xEngine(std::string installFolder, ServiceConfig service)
    : xEngine(std::move(installFolder), std::move(service), GetUserFolder()) {}

xEngine::xEngine(std::string installFolder, ServiceConfig service, const std::string& userFolder)
    : m_InstallFolder(WithoutTrailingSeparator(std::move(installFolder))),
      m_Service(std::move(service)),
      m_Config(userFolder),
      m_UserData(userFolder),
      m_Presence([this](const std::string& presence, bool byCall) { PublishPresence(presence, byCall); }),
      m_StackAdapter(std::make_unique<StackAdapter>(*this)),
      m_NetworkAdapter(std::make_unique<NetworkAdapter>(*this)) {
    m_Fifo.SetIdleWait([this] { WaitIdle(); }, [this] { m_Idle.Wake(); });
    m_Config.Load();
}

xEngine::~xEngine() {
    m_Ui->Attach(nullptr);
    m_Fifo.SetHandler(nullptr);
    ReleaseComponents();
}

bool xEngine::Init(UiSink* sink) {
    Log(LogModule::Engine, "Inside xEngine init ...\n");
    m_Ui->Attach(sink);
    if (m_Initialized.exchange(true)) return true;
    m_Fifo.SetName("Engine FIFO");
    m_Fifo.SetHandler(this);
    m_Fifo.Start();
    return true;
}

bool xEngine::Post(std::unique_ptr<EngineEvent> event) {
    return m_Initialized && m_Fifo.Post(std::move(event));
}

StackCallback& xEngine::GetStackCallback() {
    return *m_StackAdapter;
}

void xEngine::OnChannelEvent(const std::string& channel, ChannelEventCode code) {
    Post<ChannelEventMessage>(channel, code);
}

void xEngine::WaitIdle() {
    // The allocator is not borrowed while the thread sleeps, so that a sign-out taking it need not wake the thread.
    PortWait wait;
    if (const auto allocator = m_Components.portAllocator.Get()) wait = allocator->Prepare();
    m_Idle.WaitUntil(wait.sockets, wait.deadline);
    if (const auto allocator = m_Components.portAllocator.Get()) allocator->Resume(wait);
}

void xEngine::OnPortsAllocated(const PortRequest& request, const AllocatedPair& first, const AllocatedPair& second) {
    Post<PortAllocationMessage>(request, false, first, second);
}

void xEngine::OnPortsFailed(const std::string& callId, PortKind kind) {
    Post<PortAllocationMessage>(PortRequest{.kind = kind, .callId = callId}, true);
}

}  // namespace ilumerio
