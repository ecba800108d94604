#pragma once

#include <sys/resource.h>

#include <csignal>
#include <cstdlib>

namespace ilumerio::test {

/// While it lives, every write to a file of this process fails as on a full disk: no file may grow beyond nothing.
/// What was already written stays as it was. Affects all threads of the process.
class FullDisk {
public:
    FullDisk() {
        if (getrlimit(RLIMIT_FSIZE, &m_Limit) != 0) std::abort();
        // A write past the limit would otherwise end the process.
        m_Signal = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit none{.rlim_cur = 0, .rlim_max = m_Limit.rlim_max};
        if (setrlimit(RLIMIT_FSIZE, &none) != 0) std::abort();
    }
    ~FullDisk() {
        setrlimit(RLIMIT_FSIZE, &m_Limit);
        std::signal(SIGXFSZ, m_Signal);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    rlimit m_Limit{};
    void (*m_Signal)(int) = SIG_DFL;
};

}  // namespace ilumerio::test
