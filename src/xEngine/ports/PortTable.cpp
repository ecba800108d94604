/*
 * Holds a share of each named port under one lock, so that a port stays open at least until its
 * entry goes.
 */
#include "xEngine/ports/PortTable.h"

#include "network/nat/Ports.h"
#include "xUtil/Log.h"

namespace ilumerio {

void PortTable::AddPort(const std::string& name, std::shared_ptr<Ports> ports) {
    // Must come before the move below, which empties `ports`.
    Log(LogModule::Engine, "AddPort(%s) -> [%s:%d]", name, ports->PublicAddress(), ports->PublicPort());
    const std::lock_guard lock(m_Mutex);
    m_Ports.emplace(name, std::move(ports));
}

void PortTable::DelPort(const std::string& name) {
    const std::lock_guard lock(m_Mutex);
    // An unknown name gives an empty node and is ignored.
    if (const auto entry = m_Ports.extract(name)) {
        const Ports& ports = *entry.mapped();
        Log(LogModule::Engine, "DelPort(%s) -> [%s:%d]", name, ports.PublicAddress(), ports.PublicPort());
    }
}

void PortTable::Clear() {
    const std::lock_guard lock(m_Mutex);
    m_Ports.clear();
}

}  // namespace ilumerio
