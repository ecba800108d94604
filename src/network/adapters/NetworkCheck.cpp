#include "network/adapters/NetworkCheck.h"

#include <algorithm>

#include "platform/net/Adapters.h"

namespace ilumerio {
namespace {

constexpr std::chrono::seconds kPeriod{2};

}  // namespace

NetworkCheck::~NetworkCheck() {
    StopAndWait();
}

bool NetworkCheck::LoadAdapters() const {
    return !ListAdapters().empty();
}

bool NetworkCheck::Start(NetworkCheckListener* listener) {
    m_Listener = listener;
    SetDelay(kPeriod);
    SetActive(true);
    return true;
}

bool NetworkCheck::IsNetworkAvailable() const {
    return std::ranges::any_of(ListAdapters(), &AdapterRecord::IsUsable);
}

bool NetworkCheck::OnTimer() {
    if (NetworkCheckListener* const listener = m_Listener) listener->OnNetworkAvailable();
    return true;
}

}  // namespace ilumerio
