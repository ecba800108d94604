#pragma once

#include <functional>
#include <memory>

namespace ilumerio {

/// The UI thread's one queue. Commands, engine events and texts for windows all pass through it, and so keep their
/// order. Made and destroyed on the UI thread; what still waits then is dropped.
class UiInbox {
public:
    UiInbox();
    ~UiInbox();

    /// Any thread may call, also under its own locks.
    void Post(std::function<void()> task);

private:
    class Receiver;
    std::unique_ptr<Receiver> m_Receiver;
};

/// Lets an object of the UI thread post tasks that are dropped when it is gone before their turn.
class GuardedInbox {
public:
    explicit GuardedInbox(UiInbox& inbox) : m_Inbox(inbox) {}

    /// Any thread may call.
    void Post(std::function<void()> task) const {
        m_Inbox.Post([alive = std::weak_ptr(m_Alive), task = std::move(task)] {
            if (!alive.expired()) task();
        });
    }

private:
    UiInbox& m_Inbox;
    const std::shared_ptr<bool> m_Alive = std::make_shared<bool>();
};

}  // namespace ilumerio
