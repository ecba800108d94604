#include "network/tcp/ProtocolHandler.h"

#include <new>

#include "xUtil/Log.h"

namespace ilumerio {

ProtocolHandler::ProtocolHandler() {
    Log(LogModule::ProtocolHandler, "ProtocolHandler: Constructor:- Invoked. this = [%p]", this);
}

ProtocolHandler::~ProtocolHandler() {
    Log(LogModule::ProtocolHandler, "ProtocolHandler: Destructor Invoked. this = [%p]", this);
}

bool ProtocolHandler::AppendToReadBuffer(std::string_view data) {
    Log(LogModule::ProtocolHandler, "ProtocolHandler:AppendToReadBuffer() Invoked. size r = [%d], new size = %d.",
        data.size(), m_Buffer.Size() + data.size());
    try {
        m_Buffer.Append(AsBytes(data));
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool ProtocolHandler::RemoveHeadFromReadBuffer(size_t count) {
    Log(LogModule::ProtocolHandler,
        "ProtocolHandler:RemoveHeadFromReadBuffer() Invoked. headLen = [%d] Remaining = [%d]", count,
        m_Buffer.Size() - count);
    if (m_Buffer.Size() == 0 || m_Buffer.Size() < count) return false;
    m_Buffer.Consume(count);
    return true;
}

}  // namespace ilumerio
