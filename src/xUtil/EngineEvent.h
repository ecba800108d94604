#pragma once

#include <string>

namespace ilumerio {

/// The base of everything that is queued for another thread. Each queue's owner numbers its own types.
class EngineEvent {
public:
    /// `type` is a number or an enumerator.
    template <typename TypeCode>
    explicit EngineEvent(TypeCode type) : m_Type(static_cast<int>(type)) {}
    virtual ~EngineEvent() = default;

    template <typename TypeCode = int>
    TypeCode Type() const {
        return static_cast<TypeCode>(m_Type);
    }

    virtual std::string ToXml() const { return "<message><type>" + std::to_string(m_Type) + "</type></message>"; }

private:
    int m_Type;
};

}  // namespace ilumerio
