#pragma once

#include <QCoreApplication>

namespace ilumerio::test {

/// A Qt application for a test that needs an event loop and no windows. Qt keeps the count and the arguments it was
/// given, so they live here beside it.
class EventLoop {
public:
    EventLoop() = default;
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

private:
    int m_Count = 1;
    char m_Name[5] = "test";
    char* m_Arguments[2] = {m_Name, nullptr};
    QCoreApplication m_Application{m_Count, m_Arguments};
};

/// A certificate of our own: with it the system's roots are read too, which takes long, so a test sees what waits
/// for them.
inline constexpr const char* kOwnCertificate = "-----BEGIN CERTIFICATE-----\n-----END CERTIFICATE-----\n";

}  // namespace ilumerio::test
