#pragma once

#include <future>
#include <memory>
#include <mutex>
#include <utility>

namespace ilumerio {

/// The place of a component that may be absent. Any thread borrows it with `Get`; the engine's thread alone fills and
/// empties the slot, so a component is always destroyed there, and never while somebody is using it.
template <typename Component>
class ComponentSlot {
public:
    ~ComponentSlot() { Take(); }

    /// Null when the component is absent. Keep the result for the length of one operation, never in a member.
    std::shared_ptr<Component> Get() const {
        const std::lock_guard lock(m_Mutex);
        return m_Loan;
    }

    /// Destroys the previous component, if any.
    void Set(std::shared_ptr<Component> component) {
        Take();
        if (!component) return;
        auto returned = std::make_shared<std::promise<void>>();
        m_Returned = returned->get_future();
        m_Owner = std::move(component);
        const std::lock_guard lock(m_Mutex);
        m_Loan.reset(m_Owner.get(), [returned](Component*) { returned->set_value(); });
    }

    /// Empties the slot and waits for the borrowers, so the caller holds no loan and no lock that they may need.
    std::shared_ptr<Component> Take() {
        if (!m_Owner) return nullptr;
        {
            const std::lock_guard lock(m_Mutex);
            m_Loan.reset();
        }
        m_Returned.wait();
        return std::exchange(m_Owner, nullptr);
    }

private:
    std::shared_ptr<Component> m_Owner;
    std::future<void> m_Returned;  ///< Ready once the last copy of the loan is gone.
    mutable std::mutex m_Mutex;
    std::shared_ptr<Component> m_Loan;
};

}  // namespace ilumerio
