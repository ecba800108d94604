#include "Client/commands/CommandTable.h"

#include <stdexcept>

#include "xUtil/Log.h"

namespace ilumerio {

void CommandTable::Add(const std::string& name, Action action, Required required) {
    AddTaking(
        name, [action = std::move(action)](CommandData& data) { action(data); }, std::move(required));
}

void CommandTable::AddTaking(const std::string& name, TakingAction action, Required required) {
    const bool added = m_Names.try_emplace(name, Entry{std::move(action), std::move(required)}).second;
    if (!added) throw std::logic_error("Two actions for the command " + name);
}

void CommandTable::AddWithKey(const std::string& name, const std::string& key,
                              std::function<void(const std::string&)> action) {
    Add(name, [key, action = std::move(action)](const CommandData& data) { action(data[key]); }, {key});
}

void CommandTable::AddPrefix(const std::string& prefix, Action action, Required required) {
    m_Prefixes[prefix] = {[action = std::move(action)](CommandData& data) { action(data); }, std::move(required)};
}

const CommandTable::Entry* CommandTable::Find(const std::string& name) const {
    if (const auto exact = m_Names.find(name); exact != m_Names.end()) return &exact->second;
    for (const auto& [prefix, entry] : m_Prefixes) {
        if (name.starts_with(prefix)) return &entry;
    }
    return nullptr;
}

void CommandTable::Run(CommandData command) const {
    const Entry* entry = Find(command.Name());
    if (!entry) return Log(LogModule::Ui, "CommandTable::Run -- %s is unknown", command.Name());
    for (const std::string& key : entry->required) {
        if (command[key].empty()) return Log(LogModule::Ui, "CommandTable::Run -- %s lacks %s", command.Name(), key);
    }
    entry->action(command);
}

}  // namespace ilumerio
