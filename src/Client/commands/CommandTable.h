#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Client/protocol/CommandData.h"

namespace ilumerio {

/// What each command name does.
class CommandTable {
public:
    using Action = std::function<void(const CommandData&)>;
    /// For a command that hands a long value on: it may take values out of the data (`CommandData::Take`), as nothing
    /// reads them after it.
    using TakingAction = std::function<void(CommandData&)>;

    /// Keys that must have a value. Without one the command is logged and dropped.
    using Required = std::vector<std::string>;

    /// A name may be added once.
    void Add(const std::string& name, Action action, Required required = {});

    /// `table.Add("HOLDCALL", this, &CallCommands::Hold, {"callid"})`. The member takes the data, or nothing.
    template <typename Family, typename Member>
    void Add(const std::string& name, Family* family, Member member, Required required = {}) {
        if constexpr (std::is_invocable_v<Member, Family*>) {
            Add(
                name, [family, member](const CommandData&) { (family->*member)(); }, std::move(required));
        } else {
            Add(name, std::bind_front(member, family), std::move(required));
        }
    }

    void AddTaking(const std::string& name, TakingAction action, Required required = {});

    /// For a command with one key, which it requires. The action gets its value.
    void AddWithKey(const std::string& name, const std::string& key, std::function<void(const std::string&)> action);

    /// For every name that starts so and has no entry of its own.
    void AddPrefix(const std::string& prefix, Action action, Required required = {});

    /// The command is the action's to take values from.
    void Run(CommandData command) const;

private:
    struct Entry {
        TakingAction action;
        Required required;
    };

    const Entry* Find(const std::string& name) const;

    std::map<std::string, Entry> m_Names;
    std::map<std::string, Entry> m_Prefixes;
};

}  // namespace ilumerio
