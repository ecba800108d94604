#pragma once

#include <map>
#include <mutex>
#include <string>

#include "platform/system/Clock.h"

namespace ilumerio::service::web {

/// Slows password guessing: after a few failures from one address, each further try must wait twice as long as the
/// one before. Any thread may call.
class LoginThrottle {
public:
    /// Counts a try as failed until `Succeeded` says otherwise. Throws a `Refusal` while `source` has to wait.
    void Admit(const std::string& source);
    void Succeeded(const std::string& source);

private:
    struct Record {
        int failures = 0;
        Clock::time_point last;
    };

    std::mutex m_Mutex;
    std::map<std::string, Record> m_Records;
};

}  // namespace ilumerio::service::web
