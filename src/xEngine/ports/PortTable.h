#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace ilumerio {

class Ports;

/// The sockets that keep the calls' media ports reserved until the media take them over. Its lock is a leaf.
class PortTable {
public:
    /// When the name is taken, the earlier ports stay and these are closed.
    void AddPort(const std::string& name, std::shared_ptr<Ports> ports);
    void DelPort(const std::string& name);
    void Clear();

private:
    std::mutex m_Mutex;
    std::map<std::string, std::shared_ptr<Ports>> m_Ports;
};

}  // namespace ilumerio
