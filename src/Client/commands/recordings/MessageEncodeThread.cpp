#include "Client/commands/recordings/MessageEncodeThread.h"

#include <algorithm>

#include "Client/protocol/Base64FileCoder.h"
#include "platform/system/Files.h"

namespace ilumerio {

MessageEncodeThread::MessageEncodeThread(std::string file, UploadForm form, std::function<void(bool)> done)
    : m_Form(std::move(form)),
      m_Thread([this, file = std::move(file), done = std::move(done)](const std::stop_token& stop) {
          const bool encoded = Encode(file, stop);
          if (!stop.stop_requested()) done(encoded);
      }) {}

bool MessageEncodeThread::Encode(const std::string& file, const std::stop_token& stop) {
    std::optional<std::string> text = EncodeFileBase64(file, stop);
    if (text || stop.stop_requested()) RemoveFile(file);

    const auto field = std::ranges::find(m_Form->fields, m_Form->recordingField, &FormFields::value_type::first);
    if (text && field != m_Form->fields.end()) {
        field->second = std::move(*text);
    } else {
        m_Form.reset();
    }
    return m_Form.has_value();
}

std::optional<UploadForm> MessageEncodeThread::TakeForm() {
    m_Thread.join();
    return std::move(m_Form);
}

}  // namespace ilumerio
