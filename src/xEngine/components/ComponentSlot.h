#pragma once

#include <future>
#include <memory>
#include <mutex>
#include <utility>

namespace ilumerio {

/// The place of a component that may be absent. Any thread borrows it with `Get`. Whoever empties the slot waits for
/// the borrowers, so a component is destroyed at its turn in the teardown, and never while somebody is using it.
template <typename Component>
class ComponentSlot {
public:
    /// Null when the component is absent. Keep the result for the length of one operation, never in a member.
    std::shared_ptr<Component> Get() const {
        const std::lock_guard lock(m_Mutex);
        return m_Tenancy.loan;
    }

    /// Destroys the previous component as `Take` would.
    void Set(std::shared_ptr<Component> component) {
        auto returned = std::make_shared<std::promise<void>>();
        std::shared_ptr<Component> loan(component.get(), [returned](Component*) { returned->set_value(); });
        Exchange({std::move(component), returned->get_future(), std::move(loan)});
    }

    /// Empties the slot and waits for the borrowers, so the caller holds no loan and no lock that they may need.
    std::shared_ptr<Component> Take() { return Exchange({}); }

private:
    struct Tenancy {
        std::shared_ptr<Component> owner;
        std::future<void> returned;  ///< Ready once the last copy of the loan is gone.
        std::shared_ptr<Component> loan;
    };

    std::shared_ptr<Component> Exchange(Tenancy tenancy) {
        {
            const std::lock_guard lock(m_Mutex);
            std::swap(tenancy, m_Tenancy);
        }
        tenancy.loan.reset();
        if (tenancy.returned.valid()) tenancy.returned.wait();
        return std::move(tenancy.owner);
    }

    mutable std::mutex m_Mutex;
    Tenancy m_Tenancy;
};

}  // namespace ilumerio
