#include "Client/protocol/CommandData.h"

#include <utility>

#include "Client/protocol/Envelope.h"
#include "xUtil/text/Coding.h"
#include "xUtil/text/Text.h"
#include "xUtil/xml/XmlDocument.h"

namespace ilumerio {

std::optional<CommandData> CommandData::Parse(std::string name, std::string xml) {
    CommandData command;
    if (name == "OPENFILE") {
        command.m_Entries.emplace("filepath", TextBetween(xml, "<filepath>", "</filepath>"));
    } else {
        auto document = XmlDocument::Parse(xml);
        if (!document) return std::nullopt;
        for (const XmlElement& data : document->Root().Children("data")) {
            for (const XmlElement& entry : data.Children()) {
                // A value is moved out of the document, as a voice message's is megabytes long.
                if (!command.m_Entries.contains(entry.Name())) {
                    command.m_Entries.emplace(entry.Name(), document->TakeText(entry));
                }
            }
        }
    }
    command.m_Name = std::move(name);
    command.m_Xml = std::move(xml);
    return command;
}

const std::string& CommandData::operator[](const std::string& key) const {
    static const std::string kMissing;
    const auto entry = m_Entries.find(key);
    return entry == m_Entries.end() ? kMissing : entry->second;
}

std::string CommandData::Take(const std::string& key) {
    const auto entry = m_Entries.find(key);
    return entry == m_Entries.end() ? "" : std::exchange(entry->second, {});
}

int32_t CommandData::Number(const std::string& key) const {
    return ToInt((*this)[key]);
}

std::vector<CommandData::ListItem> CommandData::List(std::string_view prefix, std::string_view suffix) const {
    std::vector<ListItem> items;
    for (int index = 0; index < std::ssize(m_Entries); ++index) {
        const std::string& value = (*this)[std::string(prefix).append(std::to_string(index)).append(suffix)];
        if (!value.empty()) items.push_back({index, value});
    }
    return items;
}

std::vector<std::string> CommandData::ListValues(std::string_view prefix) const {
    std::vector<std::string> values;
    for (ListItem& item : List(prefix))
        values.push_back(std::move(item.value));
    return values;
}

std::string CommandData::DialogResult() const {
    return Base64Decode((*this)[kDialogResultKey]);
}

std::string WithDialogResult(std::string_view xml, std::string_view chosen) {
    const auto document = XmlDocument::Parse(xml);
    const XmlElement root = document ? document->Root() : XmlElement();
    UiCommand command(root.ChildText("command"));
    command.Add(kDialogResultKey, Base64Encode(chosen));
    for (const XmlElement& data : root.Children("data")) {
        for (const XmlElement& entry : data.Children())
            command.Add(entry.Name(), entry.Text());
    }
    return command.Xml();
}

}  // namespace ilumerio
