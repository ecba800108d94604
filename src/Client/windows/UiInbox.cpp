#include "Client/windows/UiInbox.h"

#include <QCoreApplication>
#include <QEvent>
#include <deque>
#include <mutex>

namespace ilumerio {

/// Gets one Qt event for each task, so that input and painting take their turns between tasks.
class UiInbox::Receiver : public QObject {
public:
    void Post(std::function<void()> task) {
        {
            const std::lock_guard lock(m_Mutex);
            m_Tasks.push_back(std::move(task));
        }
        QCoreApplication::postEvent(this, std::make_unique<QEvent>(QEvent::User).release());
    }

private:
    void customEvent(QEvent*) override {
        std::unique_lock lock(m_Mutex);
        const std::function<void()> task = std::move(m_Tasks.front());
        m_Tasks.pop_front();
        lock.unlock();
        task();
    }

    std::mutex m_Mutex;
    std::deque<std::function<void()>> m_Tasks;
};

UiInbox::UiInbox() : m_Receiver(std::make_unique<Receiver>()) {}

UiInbox::~UiInbox() = default;

void UiInbox::Post(std::function<void()> task) {
    m_Receiver->Post(std::move(task));
}

}  // namespace ilumerio
