#include "http/BodyFile.h"

#include "platform/system/Files.h"
#include "xUtil/text/Coding.h"
#include "xUtil/text/Text.h"

namespace ilumerio {

BodyFile::BodyFile(const std::string& path, const ResponseHead& head)
    : m_File(OpenFile(path, OpenMode::Append)),
      m_Base64(EqualsIgnoreCase(Trimmed(head.Value("Content-Encoding").value_or("")), "base64")) {}

bool BodyFile::WriteBody(std::string& body, bool last) {
    if (m_Base64) std::erase_if(body, [](char c) { return kWhiteSpace.find(c) != std::string_view::npos; });
    const size_t count = m_Base64 && !last ? body.size() / 4 * 4 : body.size();
    const std::string_view ready(body.data(), count);
    const bool written = m_File && (m_Base64 ? m_File.WriteAll(Base64Decode(ready)) : m_File.WriteAll(ready));
    EraseFront(body, count);
    return written && (!last || m_File.Close());
}

}  // namespace ilumerio
