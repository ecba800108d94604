#include "Client/protocol/Envelope.h"

namespace ilumerio {

Envelope::Envelope(std::string_view root, std::string_view name) : m_Name(name) {
    m_Writer.Open(root).Element("command", name).Open("data");
}

Envelope& Envelope::Add(std::string_view key, std::string_view value) {
    m_Writer.Element(key, value);
    return *this;
}

Envelope& Envelope::Open(std::string_view key) {
    m_Writer.Open(key);
    return *this;
}

Envelope& Envelope::Close() {
    m_Writer.Close();
    return *this;
}

Envelope& Envelope::Raw(std::string_view fragment) {
    m_Writer.Raw(fragment);
    return *this;
}

}  // namespace ilumerio
